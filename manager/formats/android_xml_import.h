// Import of an Android SMS backup XML file into the database in one transaction: a received sms
// element becomes one message; the neighbouring elements the apps write for one message sent to
// several people (types 2-6 with the same date, type and body) become one message with all
// their recipients. The limits of the transfer format hold, so that every stored message can
// be exported again.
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

// "Import Succeeded." followed by what was added, found already stored (the same key as the
// transfer import's duplicate test, and the same recipient addresses), skipped and changed (not
// an error); or the failure, with nothing imported: "SMS Import Failed., line N: <reason>" for
// XML the parser refuses and for a message beyond the transfer format's limits ("text longer
// than 16 MiB", "recipients longer than 1 MiB"), "No.%d %s, %s" for an sms element the
// database refuses, or the file error's text. progress reports bytes of the file read and its
// size.
Outcome ImportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlImportOptions& options = {},
                         const ProgressFn& progress = {});

}  // namespace parvox
