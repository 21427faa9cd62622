// The rules that carry an MMS between the Android SMS backup XML and this database: its box,
// its time, who sent it and to whom, and its text. Pure functions, shared by the XML import
// and export.
#pragma once

#include "manager/database/mms_attributes.h"

#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// The folder key of msg_box: 1 "Inbox", 2 "Sentedbox", 3 "Draft", 4 "Outbox"; nullptr for
// any other box (5 failed, 6 queued, 0 "all" and whatever else), which goes by its direction.
const char* FolderKeyForMmsBox(int64_t box);
// The folder of a box of no folder: "Sentedbox" when the phone sent it (its sender is the
// owner), else "Inbox".
inline const char* FolderKeyForOtherMmsBox(bool outgoing) { return outgoing ? "Sentedbox" : "Inbox"; }

// The apps write an MMS's date in milliseconds since 1970, some in seconds. A value below this
// is taken as seconds: as milliseconds it would lie before 3 March 1973, before any MMS was
// sent; as seconds it reaches the year 5138.
inline constexpr int64_t kMmsSecondsBelow = 100000000000LL;
// Milliseconds since 1970 of a date attribute's value.
int64_t MmsDateToUnixMs(int64_t date);

// The phones write the owner's own address as this in the addresses of an MMS.
inline constexpr const char* kOwnerAddressToken = "insert-address-token";

// The recipient type in MsgRec of an addr type: 151 (to) 1, 130 (cc) 2, 129 (bcc) 3; 0 for the
// sender (137) and for types of no recipient.
int RecipientTypeForAddr(int64_t addrType);

// The names of contact_name for the addresses of the address attribute: the apps join a group's
// numbers with "~" and their names with "," in the same order. Taken only when the counts agree
// (a name with a comma in it would shift the rest); a single address takes the whole name.
std::map<std::string, std::string> NamesByAddress(std::string_view address,
                                                  std::string_view contactName);

// An address or name of an mms element as the database stores it: line breaks become spaces
// (counted into lineBreaks; they would cut a transfer file's line), then the code page
// (substituted counts what it cannot hold).
std::string StoredMmsText(std::string_view utf8, uint64_t& lineBreaks, size_t& substituted);
std::string StoredMmsText(std::string_view utf8);

// Takes addresses out of an mms element's address attribute (its members joined by "~") and
// their names out of contact_name where the names match the members one for one: what the
// export does when a contact's deletion took them out of the message's recipients.
void DropMmsThreadMembers(MmsAttributes& attributes, const std::set<std::string>& addresses);

// One text/plain part's text with its seq.
struct MmsTextPiece {
    int64_t seq = 0;
    std::string text;
};
// The message's text: the subject first (when there is one; "null" is none), then the text
// parts in seq order (parts of one seq in file order), joined by line feeds.
std::string ComposeMmsText(std::string_view subject, std::vector<MmsTextPiece> pieces);

}  // namespace parvox
