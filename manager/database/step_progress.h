// Progress of a build made of a few long statements (the tallies, the search index): the steps
// done so far are told after each step and also while one runs, through SQLite's progress
// handler, since one step over a million messages takes seconds.
#pragma once

#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvox {

class StepProgress {
public:
    // Tells nothing when progress is empty. The handler is the connection's until destruction.
    StepProgress(CSqliteDb& db, const ProgressFn& progress, uint64_t steps);
    ~StepProgress();
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    // The step about to run (0-based), told while it runs.
    void Running(uint64_t step) { done_ = step; }
    // The step finished: step + 1 of the steps are done.
    void Finished(uint64_t step);

private:
    CSqliteDb& db_;
    const ProgressFn& progress_;
    uint64_t done_ = 0, total_ = 0;
};

// Runs the steps in one transaction (nested into an open one if there is), telling progress:
// all of them, or none with the failing step's error in last error. False also when the
// transaction cannot begin or commit.
bool RunStepsInTransaction(CSqliteDb& db, const std::vector<std::string>& steps,
                           const ProgressFn& progress);

}  // namespace parvox
