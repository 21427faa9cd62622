// Export of the database as an Android SMS backup XML file, for putting the messages on an
// Android phone.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/own_numbers.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/android_sms.h"
#include "manager/formats/android_sms_map.h"
#include "transfer/record.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace parvox {

struct AndroidXmlExportOptions {
    // Deleted Items are left out (and counted) unless this is set; then each goes by its
    // direction (see IsOwnAddress).
    bool includeDeleted = false;
};

// Whether a stored message is the phone's own: by its folder, and for Deleted Items and
// folders of no known key by its sender address.
bool IsOutgoingMessage(TopFolder folder, const std::string& senderAddress,
                       const std::set<std::string>& own);

// The sms elements of one stored message of that type (UTF-8): one for a received message
// (the sender's address and name); one per recipient for the phone's own (one with an empty
// address when it has none). date from the delivery time, else the modification time; read
// from the read bit; the text without a phone backup's final line feed. `invalid`, when given,
// counts the byte sequences of the texts that are no character of the code page (each became
// U+FFFD).
std::vector<AndroidSms> SmsElementsFor(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                                       int type, size_t* invalid = nullptr);

// "Export Succeeded." followed by what was written, left out and changed (not an error), or the
// failure as ExportDatabase reports it. The target is replaced only when complete.
Outcome ExportAndroidXml(CSqliteDb& db, const std::string& path,
                         const AndroidXmlExportOptions& options = {},
                         const ProgressFn& progress = {});

}  // namespace parvox
