// Import of an Android SMS backup XML file into the database in one transaction: a received sms
// element becomes one message; the neighbouring elements the apps write for one message sent to
// several people (types 2-6 with the same date, type and body) become one message with all
// their recipients; an mms element becomes one message with its parts (android_mms_import.h).
// The limits of the transfer format hold, so that every stored message can be exported again.
#pragma once

#include "manager/database/import.h"
#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/android_xml_reader.h"
#include "transfer/record.h"

#include <cstdint>
#include <string>

namespace parvox {

struct AndroidXmlImportOptions {
    // The owner's number (code page bytes): the sender of the phone's own messages; empty
    // leaves their sender empty.
    std::string owner;
    // The most bytes one MMS part may hold (a larger one fails the file).
    uint64_t maxPartBytes = kMaxMmsPartBytes;
    // Messages between two catch-ups of the tallies and the search index (import.h).
    uint64_t catchUpEvery = kImportCatchUpEvery;
};

// Whether a file name asks for this import without --format: it ends in ".xml", letter case
// aside. The content is never guessed from.
bool IsAndroidXmlName(const std::string& path);

// An sms element as a record: type 1 -> "Inbox" with the sender from address and contact_name;
// 2 -> "Sentedbox", 3 -> "Draft", 4-6 -> "Outbox", each with one recipient from them (none when
// the address is empty) and the owner as sender address. Both times from date (none when it has
// no calendar time), flags from read, class "IPM.SMStext", size the text's length. Texts go into
// the code page; `substituted` counts the characters it cannot hold. False (nothing filled) for
// any other type.
bool RecordFromAndroidSms(const AndroidSms& sms, const std::string& owner, CSmsRec& rec,
                          CSmsRecRecipients& recipients, size_t& substituted);

// Both times of the record from milliseconds since 1970 (none when absent or of no calendar
// time, so that the stored time words and time texts always agree).
void SetRecordTimes(CSmsRec& rec, std::optional<int64_t> unixMs);

// "SMS Import Failed., line N: <what>": the import's own failure at a line of the file.
Outcome AndroidXmlLineFailure(uint64_t line, const std::string& what);

// "Import Succeeded." followed by what was added (and how many of them are mms with how many
// attachments), found already stored (the same key as the transfer import's duplicate test,
// the same recipient addresses, and for an mms the same parts), skipped and changed (not an
// error); or the failure, with nothing imported: "SMS Import Failed., line N: <reason>" for
// XML the parser refuses and for a message beyond the limits ("text longer than 16 MiB",
// "recipients longer than 1 MiB", "an attachment larger than 1024 MiB", "an mms with more
// than 1000 parts"), "No.%d %s, %s" for a message element (sms and mms counted together in
// file order) the database refuses, or the file error's text. progress reports bytes of the
// file read and its size.
Outcome ImportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlImportOptions& options = {},
                         const ProgressFn& progress = {});

}  // namespace parvox
