// Backup and restore as tasks of the task runner (tasks/task_runner.h): what the two have in
// common there, and the whole run for front ends without windows.
#pragma once

#include "mobile/store/sms_store.h"
#include "mobile/store/task_outcome.h"
#include "tasks/task_runner.h"

namespace parvox {

using PhoneTaskHost = TaskHost<TaskOutcome>;

// The runner's members that backup and restore share.
class PhoneTask {
public:
    using Outcome = TaskOutcome;
    TaskOutcome NoThread() const {
        return TaskOutcome{TaskOutcome::Kind::Error, kCreateThreadErrorText, false};
    }
    bool DoneBeforeMessage(const TaskOutcome& outcome) const { return outcome.doneBeforeMessage; }
    TaskProgress& Progress() { return progress_; }

protected:
    TaskProgress progress_;
};

// String 137, and on the next line why the store could not be opened when the phone tells
// (the store file named with the reason).
inline std::string AccountFailedText(const CSmsStore& store) {
    std::string text = kTextAccountFailed;
    if (!store.LogonFailure().empty()) text += "\n" + store.LogonFailure();
    return text;
}

// A whole backup or restore run for front ends without windows: the store check, then the
// runner with a joining host (polling the progress when `poll` is given).
template <typename Task>
TaskOutcome RunTaskSynchronously(Task& task, ProgressPoll poll = {}) {
    if (!task.IsReady())
        return TaskOutcome{TaskOutcome::Kind::Error, AccountFailedText(task.Store()), false};
    JoiningTaskHost<TaskOutcome> host(std::move(poll));
    RunTaskOnWorker(task, host);
    return host.Result();
}

}  // namespace parvox
