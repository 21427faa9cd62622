// A stored MMS written back as the mms element it came from: every attribute of the element,
// of its parts and of its addresses as the file had them, every part's bytes (base64 again, the
// same bytes, streamed a chunk at a time), so that importing the export into a new database and
// exporting that gives the same elements. What changed in the database since the import shows:
// an edited text replaces the text parts (and the subject), and an address that a contact's
// deletion took out of the recipients is left out.
#pragma once

#include "manager/database/mms_parts.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/android_xml_writer.h"
#include "transfer/record.h"

#include <cstddef>
#include <cstdint>

namespace parvox {

struct MmsExportCounts {
    uint64_t attachments = 0;  // of the mms written
    size_t dropped = 0;        // characters XML cannot carry, left out
    size_t invalid = 0;        // byte sequences of an edited text no character of the code page
};

// Writes the message (rec, its recipients, its header as read) as one mms element. False on a
// database failure, with the reason in last error (the element is then cut short: the caller
// abandons the file).
bool WriteMmsElement(CSqliteDb& db, AndroidXmlWriter& writer, const CSmsRec& rec,
                     const CSmsRecRecipients& recipients, const MmsHeader& header,
                     MmsExportCounts& counts);

}  // namespace parvox
