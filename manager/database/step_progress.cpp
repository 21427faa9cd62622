#include "manager/database/step_progress.h"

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
            return 0;
        },
        this);
}

StepProgress::~StepProgress() {
    if (progress_) sqlite3_progress_handler(db_.connection, 0, nullptr, nullptr);
}

void StepProgress::Finished(uint64_t step) {
    if (progress_) progress_(step + 1, total_);
}

}  // namespace parvox
