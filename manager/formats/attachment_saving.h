// What the window's attachment commands do to files, below the window: one part saved under a
// name the user chose, every attachment of a message saved into a folder, and a private copy
// for the desktop's viewer. Bytes stream from the database a chunk at a time; progress counts
// them. Texts are in the code page. Used by one thread, the connection's.
#pragma once

#include "manager/database/mms_parts.h"
#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/attachment_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvox {

// Writes the part to `path`, replacing what the user chose to replace there as an export
// does (a temporary file renamed over it; the old file untouched on a failure) and refusing
// the database's own files. The success names the file: "Saved 'PATH'."
Outcome SaveAttachmentAs(CSqliteDb& db, const MmsPart& part, const std::string& path,
                         const ProgressFn& progress = {});

// What saving several attachments into a folder did.
struct SavedAttachments {
    std::vector<std::string> names;  // the files made, in the parts' order
    Outcome outcome;                 // SavedAllText on success; else the failure and the count
};

// Saves each part into `folder` (SaveMmsAttachmentIn: safe names, nothing overwritten), in
// order; stops at the first failure, whose text then says how many were saved before it.
SavedAttachments SaveAttachmentsIn(CSqliteDb& db, const std::vector<MmsPart>& parts,
                                   const std::string& folder, const ProgressFn& progress = {});

// "3 attachments saved in 'DIR'." / "1 attachment saved in 'DIR'."
std::string SavedAllText(size_t saved, const std::string& folder);

// A copy that only this user can read, for a viewer: a new file (mode 0600) in `privateFolder`
// under the part's safe name.
SavedAttachment CopyAttachmentPrivately(CSqliteDb& db, const MmsPart& part,
                                        const std::string& privateFolder,
                                        const ProgressFn& progress = {});

}  // namespace parvox
