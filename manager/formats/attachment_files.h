// An MMS part's bytes written out as a file of its own: into a folder the user chose, under a
// name made safe (SafeAttachmentFileName) that overwrites nothing, or into a file already open.
// The bytes stream from the database a chunk at a time. Used by one thread, the connection's.
#pragma once

#include "manager/database/mms_parts.h"
#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"
#include "platform/file.h"

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace parvox {

// Called after each chunk written with its byte count (for progress).
using ChunkWritten = std::function<void(size_t bytes)>;

// Writes the part's bytes into the open file; false on a database failure (the reason in last
// error). File errors are thrown as FileException.
bool WriteMmsPart(CSqliteDb& db, const MmsPart& part, File& out, const ChunkWritten& wrote = {});

// What saving into a folder did: the file's name inside the folder, or the failure's text.
struct SavedAttachment {
    std::string name;  // UTF-8, as created
    // An error: "Cannot save into folder 'DIR': REASON.", "Cannot create file 'DIR/NAME':
    // REASON.", a write's file error or the database's "Error occurred, ..."; else no text.
    Outcome outcome;
};

// Creates a new file in `folder` named SafeAttachmentFileName(part), or "NAME (2).EXT",
// "NAME (3).EXT", ... when that name is taken, and writes the part into it. The file is made
// inside that folder, never elsewhere: no name holds a separator, and a symbolic link of that
// name is neither followed nor replaced. A failure leaves no file behind. The file is created
// with `mode` (less the process's umask).
SavedAttachment SaveMmsAttachmentIn(CSqliteDb& db, const MmsPart& part, const std::string& folder,
                                    mode_t mode = 0666, const ChunkWritten& wrote = {});

// The name tried the n-th time (n from 1): the name itself, then "stem (n).ext".
std::string NumberedFileName(const std::string& name, int n);

}  // namespace parvox
