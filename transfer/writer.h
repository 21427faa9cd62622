// Writing transfer files: the record layout and the whole-file sequence (placeholder, count,
// records, then the digest of the final length over the placeholder).
#pragma once

#include "platform/file.h"
#include "platform/filetime.h"
#include "transfer/line_names.h"
#include "transfer/record.h"

#include <cstdint>
#include <string>

namespace parvox {

// One record's fields as they go into the file (texts already in the code page).
struct TransferRecordFields {
    std::string msgClass;
    std::string folder;
    FileTime mtime;
    FileTime dtime;
    uint32_t flags = 0;
    uint32_t size = 0;
    std::string recipients;  // the recipient line (FormatRecipientList)
    std::string sender;      // the sender line (FormatSenderText)
    std::string text;        // the counted text, written as it stands
};

std::string EncodeTransferRecord(const TransferRecordFields& fields);
void WriteTransferRecord(File& file, const TransferRecordFields& fields);

// The PC program's form: the stored bytes as they are, except in the folder, sender and
// recipient lines what a line cannot carry, which `names` replaces by look-alikes and notes.
TransferRecordFields ManagerRecordFields(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                                         LineNames& names);
void WriteTransferRecord(File& file, const CSmsRec& rec, const CSmsRecRecipients& recipients,
                         LineNames& names);

// The phone's form: one LF is appended to the text and counted in its length.
void WriteMobileTransferRecord(File& file, TransferRecordFields fields);

// 16 zero bytes standing for the digest until the file is complete.
void WriteTransferPlaceholder(File& file);
// Overwrites the record count at offset 16 and returns to the end of the file.
void RewriteTransferCount(File& file, uint32_t count);
// Flushes, takes the file's length and writes its digest over the placeholder, then flushes.
void FinishTransferFile(File& file);

}  // namespace parvox
