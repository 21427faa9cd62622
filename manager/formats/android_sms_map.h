// The rules that carry a message between this database and the Android SMS backup XML (root
// element "smses"): folder <-> sms type, flag word <-> read, contact names, times. Pure
// functions, shared by the XML import and export and the CSV export.
#pragma once

#include "platform/filetime.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace parvox {

// The top folder of a stored folder path, grouped as the tree groups it: the path starts with
// the key, letter case aside ("Inbox\\Family" is Inbox). In the order of kFolders.
enum class TopFolder { Draft, Inbox, Outbox, Sent, Deleted, None };
TopFolder TopFolderOf(std::string_view folderPath);

// The sms element's type: 1 received, 2 sent, 3 draft, 4 outbox, 5 failed, 6 queued.
inline constexpr int kSmsReceived = 1;
inline constexpr int kSmsSent = 2;
inline constexpr int kSmsDraft = 3;
inline constexpr int kSmsOutbox = 4;
inline constexpr int kSmsFailed = 5;
inline constexpr int kSmsQueued = 6;

// The folder key a type is stored under: 1 "Inbox", 2 "Sentedbox", 3 "Draft", 4-6 "Outbox";
// nullptr for any other type.
const char* FolderKeyForSmsType(int type);
// The type a message of that top folder is written as; outgoing tells Deleted Items' direction.
// 0 for None.
int SmsTypeForFolder(TopFolder folder, bool outgoing);
// Whether a type is the phone's own message (everything but received).
inline bool IsOutgoingSmsType(int type) { return type != kSmsReceived; }

// The read bit of the message flag word.
inline constexpr int32_t kMsgFlagRead = 0x1;
inline bool IsReadFlag(int32_t flags) { return (flags & kMsgFlagRead) != 0; }
inline int32_t FlagsForRead(bool read) { return read ? kMsgFlagRead : 0; }

// The phones write "(Unknown)" or "null" where there is no contact name.
inline constexpr const char* kUnknownContact = "(Unknown)";
std::string ContactNameFromXml(std::string_view value);
std::string ContactNameForXml(const std::string& name);

// A deleted message is the phone's own when its sender address is one of the owner's, which
// are the sender addresses of the Sent Items, Outbox and Drafts messages.
inline bool IsOwnAddress(const std::string& senderAddress, const std::set<std::string>& own) {
    return own.count(senderAddress) != 0;
}

// A stored text as it goes onto a phone or into a spreadsheet: without the one line feed a phone
// backup puts at the end of every text, which the phone's own restore drops too (else the
// message would show a blank last line). A line break typed in the window ends in CR LF and
// stays.
std::string_view WithoutBackupLineFeed(std::string_view text);

// Milliseconds since 1970 UTC <-> FILETIME. Times before 1601 or after 9999 give the zero
// FILETIME, which is no time; sub-millisecond ticks are dropped.
int64_t UnixMsFromFileTime(FileTime ft);
FileTime FileTimeFromUnixMs(int64_t ms);
// A decimal attribute value such as date="1241166600000"; nothing for anything else.
std::optional<int64_t> ParseDecimal(std::string_view text);

// "May 1, 2009 10:30:00 AM" in local time, as the apps write readable_date; empty when the
// time cannot be converted.
std::string ReadableDate(int64_t unixMs);
// ISO 8601 local time with its offset, "2009-05-01T10:30:00+02:00"; empty when no time.
std::string IsoLocalTime(int64_t unixSeconds);

}  // namespace parvox
