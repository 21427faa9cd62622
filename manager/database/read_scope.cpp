#include "manager/database/read_scope.h"

#include <sqlite3.h>

namespace parvox {

ReadScope::ReadScope(CSqliteDb& db) : db_(db) {
    if (!db.connection || db.transactionDepth != 0 || !sqlite3_get_autocommit(db.connection))
        return;
    const std::string keep = db.lastError;
    open_ = SqliteExec(db, "BEGIN DEFERRED TRANSACTION") == 1;
    db.lastError = keep;  // without the scope the queries still run, each on its own
}

ReadScope::~ReadScope() {
    if (!open_) return;
    // The queries' error text stays what their caller reads.
    const std::string keep = db_.lastError;
    if (!SqliteExec(db_, kCommitSql)) SqliteExec(db_, kRollbackSql);
    db_.lastError = keep;
}

}  // namespace parvox
