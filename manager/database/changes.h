// The shared ending of the commands that change messages: commit, and report a commit that
// failed instead of letting it pass for success.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

namespace parvox {

// "Error occurred, %s" with the database's error text.
Outcome ErrorOccurred(const CSqliteDb& db);

// Runs one statement of a change group; on failure rolls back the group and appends
// "Error occurred, %s". The caller goes on with its next statement either way.
void RunChange(CSqliteDb& db, const std::string& sql, CSqliteParams params, Outcomes& messages);

// CommitTransaction; when it fails the group is rolled back and the error appended.
void CommitChanges(CSqliteDb& db, Outcomes& messages);

}  // namespace parvox
