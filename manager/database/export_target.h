// Keeps an export from being written over the database it reads: the database file itself or
// one of the files SQLite keeps beside it (rollback journal, write-ahead log, shared memory).
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <optional>
#include <string>

namespace parvox {

// Nothing when `target` may be written; otherwise the refusal, naming the target. A target is
// the database, or one of its companion files, when it is the same file through any path,
// symbolic link or hard link (same device and inode), or when it does not exist yet and its
// name, links followed, is a companion's name in the database's folder.
std::optional<Outcome> RefuseDatabaseTarget(CSqliteDb& db, const std::string& target);

}  // namespace parvox
