// Runs a backup or restore task under the progress dialog: refusals through the prompter, the
// worker's final message through a blocking call into the GUI thread (so the worker's order of
// message and done flag holds exactly as the user sees it), and the modal progress dialog while
// the worker runs.
#pragma once

#include "mobile/store/phone_task.h"
#include "mobile/ui/prompter.h"

namespace parvox::mobile {

// The icon an outcome is shown with: information for successes and notices, else exclamation.
MessageIcon IconFor(const TaskOutcome& outcome);

class WindowTaskHost : public PhoneTaskHost {
public:
    // `prompter` must outlive every worker started through this host (the application's does).
    explicit WindowTaskHost(Prompter& prompter) : prompter_(prompter) {}
    void ShowRefusal(const TaskOutcome& outcome) override;
    ShowOutcome<TaskOutcome> WorkerShow() override;
    void WaitForWorker(TaskProgress& progress) override;

private:
    Prompter& prompter_;
};

}  // namespace parvox::mobile
