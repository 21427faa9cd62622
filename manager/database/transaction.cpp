#include "manager/database/transaction.h"

namespace parvox {

TransactionScope::TransactionScope(CSqliteDb& db)
    : db_(db), depthBefore_(db.transactionDepth), began_(BeginTransaction(db)) {}

TransactionScope::~TransactionScope() {
    if (began_ && !ended_ && db_.transactionDepth > depthBefore_) RollbackTransaction(db_);
}

bool TransactionScope::Commit() {
    if (!began_ || ended_) return false;
    // A rollback inside the group has already ended it (and every group around it).
    if (db_.transactionDepth != depthBefore_ + 1) return false;
    CommitTransaction(db_);
    ended_ = db_.transactionDepth == depthBefore_;
    return ended_;
}

}  // namespace parvox
