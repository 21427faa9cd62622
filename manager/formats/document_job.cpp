/*
 * Drives a DocumentJob by calling Step until it gives an outcome, either with a stop request
 * honoured or with progress alone.
 */
#include "manager/formats/document_job.h"

namespace parvox {

Outcome RunDocumentJob(DocumentJob& job, TaskProgress& progress) {
    for (;;) {
        // Asked before the first step too, so an early request ends the run with no step made.
        if (progress.StopRequested()) return {kDocumentCancelled, false};
        if (std::optional<Outcome> outcome = job.Step()) {
            progress.SetFraction(1.0);
            return *outcome;
        }
        progress.SetFraction(job.Fraction());
    }
}

Outcome RunDocumentJob(DocumentJob& job, const ProgressFn& progress) {
    for (;;) {
        if (std::optional<Outcome> outcome = job.Step()) return *outcome;
        if (progress) progress(static_cast<uint64_t>(job.Fraction() * 1000), 1000);
    }
}

}  // namespace parvox
