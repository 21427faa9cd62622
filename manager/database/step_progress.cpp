/*
 * Runs a list of SQL statements as one transaction while a callback hears how many are done, both
 * after each statement and, through SQLite's progress handler, during a long one.
 */
#include "manager/database/step_progress.h"

#include "manager/database/transaction.h"

#include <sqlite3.h>

namespace parvox {

StepProgress::StepProgress(CSqliteDb& db, const ProgressFn& progress, uint64_t steps)
    : db_(db), progress_(progress), total_(steps) {
    if (!progress_) return;
    sqlite3_progress_handler(
        db_.connection, 100000,
        [](void* p) {
            auto* self = static_cast<StepProgress*>(p);
            self->progress_(self->done_, self->total_);
            // A nonzero result would make SQLite interrupt the running statement.
            return 0;
        },
        this);
}

StepProgress::~StepProgress() {
    // SQLite holds a raw pointer to this object, so the handler must go before it does.
    if (progress_) sqlite3_progress_handler(db_.connection, 0, nullptr, nullptr);
}

void StepProgress::Finished(uint64_t step) {
    if (progress_) progress_(step + 1, total_);
}

bool RunStepsInTransaction(CSqliteDb& db, const std::vector<std::string>& steps,
                           const ProgressFn& progress) {
    std::string error;
    {
        TransactionScope scope(db);
        if (!scope.Began()) return false;
        StepProgress told(db, progress, steps.size());
        bool ran = true;
        for (size_t i = 0; ran && i < steps.size(); ++i) {
            // With three steps, i = 1 tells 1 of 3 while it runs, then 2 of 3.
            told.Running(i);
            ran = SqliteExec(db, steps[i]) != 0;
            if (ran) told.Finished(i);
        }
        if (ran && scope.Commit()) return true;
        // Copied before the scope closes, so that its rollback cannot replace the failing step's
        // error.
        error = db.lastError;
    }  // the scope rolls back what is left open
    db.lastError = error;
    return false;
}

}  // namespace parvox
