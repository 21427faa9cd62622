#include "manager/database/changes.h"

namespace parvox {

Outcome ErrorOccurred(const CSqliteDb& db) { return {"Error occurred, " + db.lastError, true}; }

void RunChange(CSqliteDb& db, const std::string& sql, CSqliteParams params, Outcomes& messages) {
    if (SqliteExec(db, sql, std::move(params))) return;
    Outcome failure = ErrorOccurred(db);  // the text before the rollback can replace it
    RollbackTransaction(db);
    messages.push_back(std::move(failure));
}

void CommitChanges(CSqliteDb& db, Outcomes& messages) {
    if (db.transactionDepth != 1) {
        CommitTransaction(db);
        return;
    }
    CommitTransaction(db);
    if (db.transactionDepth == 1) {
        Outcome failure = ErrorOccurred(db);
        RollbackTransaction(db);
        messages.push_back(std::move(failure));
    }
}

}  // namespace parvox
