// A document (a PDF, a web page, a print) made a step at a time: each step lays out or writes
// one page of messages, so the task runner's worker can tell progress and stop between steps.
// The job owns whatever it writes until it ends; a job stopped part-way leaves the target as
// it was. Engine code: no Qt; one thread (the worker) runs a job from start to end.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "tasks/task_progress.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace parvox {

// Messages read and laid out per step.
inline constexpr size_t kDocumentStepMessages = 100;

// Who made the document and when, for its title block and its properties.
struct DocumentMaker {
    std::string program;  // "Parvox Manager 2.1.0"
    std::time_t now = 0;
    std::string author;   // for a PDF's properties (UTF-8); may be empty
};

class DocumentJob {
public:
    virtual ~DocumentJob() = default;
    // One step: nothing while there is more to do, else the job's outcome (it has ended).
    virtual std::optional<Outcome> Step() = 0;
    // How far the job has got, 0 to 1.
    virtual double Fraction() const = 0;
};

// The outcome of a job stopped by the user: nothing was written or printed.
inline constexpr const char* kDocumentCancelled = "Cancelled: nothing was written.";

// Runs the job's steps until it ends, telling progress after each; a stop asked through
// progress ends it between two steps with kDocumentCancelled (not an error).
Outcome RunDocumentJob(DocumentJob& job, TaskProgress& progress);
// The same without a way to stop, progress told in thousandths (the command line's bar).
Outcome RunDocumentJob(DocumentJob& job, const ProgressFn& progress);

}  // namespace parvox
