// Backup and restore on a worker thread: the frame every front end runs a task in. The task's
// checks run on the calling thread; one worker thread does the work and ends by showing the
// outcome and setting the done flag in the order the outcome asks for; meanwhile the front end
// waits on the progress fraction and the done flag, the only values the two threads share.
#pragma once

#include "mobile/store/task_outcome.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace parvox {

// Shows a finished worker's outcome. Called on the worker thread; returns once the user has
// dismissed it. On the done-before-message paths it runs after the done flag is set, when the
// task may already be destroyed: it must not refer to the task.
using ShowOutcome = std::function<void(const TaskOutcome&)>;

// What a front end supplies to run a task.
class TaskHost {
public:
    virtual ~TaskHost() = default;
    // Calling thread: the run's own refusals (empty path, no folder, "Create thread error.").
    virtual void ShowRefusal(const TaskOutcome& outcome) = 0;
    // The function the worker shows its outcome with; copied into the worker thread and kept
    // there until the worker ends, which may be after the run has returned.
    virtual ShowOutcome WorkerShow() = 0;
    // Calling thread: waits, reading only these two values, until the done flag is set (the
    // window's progress dialog); returns when the wait is over.
    virtual void WaitForWorker(std::atomic<double>& progress, std::atomic<int>& done) = 0;
    // Starts `work` on a new thread that nothing joins; false when no thread could be started.
    virtual bool StartThread(std::function<void()> work);
};

// The worker's last step, the same for every front end: the outcome shown and the done flag
// set, message first unless the outcome asks for the flag first. Touches nothing but `done`.
void FinishWorker(std::atomic<int>& done, const TaskOutcome& outcome, const ShowOutcome& show);

// The whole run after the store check: the task's refusal, or one worker thread running
// task.Work() and FinishWorker while the host waits. Returns when the host's wait is over.
template <typename Task>
void RunTaskOnWorker(Task& task, TaskHost& host) {
    if (std::optional<TaskOutcome> refusal = task.Prepare()) {
        host.ShowRefusal(*refusal);
        return;
    }
    ShowOutcome show = host.WorkerShow();
    const bool started = host.StartThread([&task, show] {
        std::atomic<int>& done = task.Done();
        const TaskOutcome outcome = task.Work();
        FinishWorker(done, outcome, show);
    });
    if (!started) {
        host.ShowRefusal(TaskOutcome{TaskOutcome::Kind::Error, kTextCreateThreadError, false});
        return;
    }
    host.WaitForWorker(task.Progress(), task.Done());
}

// Reports the progress fraction while a windowless front end waits for the worker.
using ProgressPoll = std::function<void(double fraction)>;

// A host for front ends without windows: keeps the outcome and joins the worker. With a poll,
// the wait reads the progress fraction every 100 ms until the done flag is set (as the
// phone's progress dialog does) and hands it to the poll, on the calling thread.
class JoiningTaskHost : public TaskHost {
public:
    explicit JoiningTaskHost(ProgressPoll poll = {}) : poll_(std::move(poll)) {}
    ~JoiningTaskHost() override;
    void ShowRefusal(const TaskOutcome& outcome) override { outcome_ = outcome; }
    ShowOutcome WorkerShow() override;
    void WaitForWorker(std::atomic<double>& progress, std::atomic<int>& done) override;
    bool StartThread(std::function<void()> work) override;
    // The refusal or the worker's outcome; valid once RunTaskOnWorker has returned.
    const TaskOutcome& Outcome() const { return outcome_; }

private:
    ProgressPoll poll_;
    TaskOutcome outcome_;
    std::thread worker_;
};

// A whole backup or restore run for front ends without windows: the store check, then the
// worker frame above with a joining host (polling the progress when `poll` is given).
template <typename Task>
TaskOutcome RunTaskSynchronously(Task& task, ProgressPoll poll = {}) {
    if (!task.IsReady()) return TaskOutcome{TaskOutcome::Kind::Error, kTextAccountFailed, false};
    JoiningTaskHost host(std::move(poll));
    RunTaskOnWorker(task, host);
    return host.Outcome();
}

}  // namespace parvox
