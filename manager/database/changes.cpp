#include "manager/database/changes.h"

#include "manager/database/strings.h"
#include "manager/database/transaction.h"

namespace parvox {

Outcome ErrorOccurred(const CSqliteDb& db) {
    return {std::string("Error occurred, ") + (IsBusy(db) ? strings::kDatabaseBusy : db.lastError),
            true};
}

Outcomes ChangeAllOrNothing(CSqliteDb& db, const std::function<bool()>& change) {
    TransactionScope group(db);
    // The message is made before the scope's rollback can replace the error.
    if (!group.Began() || !change() || !group.Commit()) return {ErrorOccurred(db)};
    return {};
}

}  // namespace parvox
