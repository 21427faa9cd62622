// One group of changes on the connection: begun when the scope is made, rolled back when the
// scope ends unless it was committed, so no path out of a command leaves half a change behind.
// Scopes nest through the depth counter of the transaction protocol: an inner scope shares
// the outer transaction, and a rollback anywhere abandons the whole nesting.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>

namespace parvox {

class TransactionScope {
public:
    explicit TransactionScope(CSqliteDb& db);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Whether the group began. When it did not, nothing may be changed: the statements would
    // each run on their own. The reason is in the connection's last error.
    bool Began() const { return began_; }

    // Ends the group. True when it committed (an inner scope: when the outer group is still
    // open); false when the commit failed or a rollback inside the group abandoned it. On
    // false the last error tells why, and the scope's end rolls back what is left open.
    bool Commit();

private:
    CSqliteDb& db_;
    int32_t depthBefore_;
    bool began_;
    bool ended_ = false;
};

}  // namespace parvox
