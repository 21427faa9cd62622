// A run's calls grouped into batches of the store (IMsgStore::BeginBatch): begun when made,
// committed when asked and when destroyed. A store that cannot begin a batch is used without
// one, each call then keeping its changes by itself.
#pragma once

#include "mobile/mapi/mapi.h"

namespace parvox {

class StoreBatch {
public:
    // store may be null (a store that did not open): then nothing is batched.
    explicit StoreBatch(mapi::IMsgStore* store);
    // Commits what is still open; a failure there is not reported.
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

    // Commits the open batch and begins the next; false when the commit failed and the
    // batch's saves are lost.
    bool CommitAndContinue();
    // Commits and ends the batch; false as above.
    bool Commit();

private:
    void Begin();

    mapi::IMsgStore* store_;
    bool open_ = false;
};

}  // namespace parvox
