/*
 * Keeps one store batch open from commit to commit; without an open batch, a commit reports
 * success.
 */
#include "mobile/store/store_batch.h"

namespace parvox {

StoreBatch::StoreBatch(mapi::IMsgStore* store) : store_(store) { Begin(); }

StoreBatch::~StoreBatch() { Commit(); }

void StoreBatch::Begin() { open_ = store_ && store_->BeginBatch(0) == mapi::S_OK; }

bool StoreBatch::Commit() {
    if (!open_) return true;
    // Cleared first, so the destructor does not commit a failed batch again.
    open_ = false;
    return store_->CommitBatch(0) == mapi::S_OK;
}

bool StoreBatch::CommitAndContinue() {
    const bool committed = Commit();
    Begin();
    return committed;
}

}  // namespace parvox
