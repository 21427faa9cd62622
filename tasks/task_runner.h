// The task runner: long work (a phone backup or restore, an import or export of the PC
// database) on a worker thread, the same frame for every front end. Lives below the programs
// and without Qt so that both windows and `parvox` run their tasks through it; each front end
// supplies a host: how refusals and the outcome are shown and how it waits.
//
// A run: the task's own checks (Prepare) on the calling thread; one worker thread runs Work,
// shows the outcome through the host and sets the done flag, in the order the task asks for;
// meanwhile the host waits on the task's TaskProgress, the only thing the two threads share.
// Whatever the task works on (a store, a database connection) belongs to the worker until the
// done flag is set, and the caller must not touch it before.
//
// Adding a long task: write a class with the members RunTaskOnWorker names below (or wrap a
// function in FunctionTask), report progress and read StopRequested through its TaskProgress,
// and run it with the front end's host: WindowTaskHost (phone window), RunInWindow (PC window)
// or JoiningTaskHost (command line).
#pragma once

#include "tasks/task_progress.h"

#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace parvox {

// What every front end says when no worker thread could be started for a task.
inline constexpr const char* kCreateThreadErrorText = "Create thread error.";

// Starts `work` on a new thread that nothing joins; false when no thread could be started.
bool StartDetachedThread(std::function<void()> work);
// Starts `work` on `thread`; false when no thread could be started.
bool StartThread(std::thread& thread, std::function<void()> work);

// Shows a finished worker's outcome. Called on the worker thread; returns once the outcome is
// shown (or handed to the window's thread). When the task sets the done flag first, it runs
// when the task may already be destroyed: it must not refer to the task.
template <typename Outcome>
using ShowOutcome = std::function<void(const Outcome&)>;

// What a front end supplies to run a task.
template <typename Outcome>
class TaskHost {
public:
    virtual ~TaskHost() = default;
    // Calling thread: the run's own refusals (empty path, store busy, no thread).
    virtual void ShowRefusal(const Outcome& outcome) = 0;
    // The function the worker shows its outcome with; copied into the worker thread and kept
    // there until the worker ends, which may be after the run has returned.
    virtual ShowOutcome<Outcome> WorkerShow() = 0;
    // Calling thread: waits, reading only `progress`, until its done flag is set (or the
    // outcome has arrived); returns when the wait is over.
    virtual void WaitForWorker(TaskProgress& progress) = 0;
    // Starts `work` on a new thread; false when none could be started. Detached by default.
    virtual bool StartThread(std::function<void()> work) {
        return StartDetachedThread(std::move(work));
    }
};

// The worker's last step, the same for every front end: the outcome shown and the done flag
// set, message first unless `doneFirst`. Touches nothing of the task but `progress`.
template <typename Outcome>
void FinishWorker(TaskProgress& progress, const Outcome& outcome, bool doneFirst,
                  const ShowOutcome<Outcome>& show) {
    if (doneFirst) {
        progress.SetDone();
        show(outcome);
    } else {
        show(outcome);
        progress.SetDone();
    }
}

// The whole run: the task's refusal, or one worker thread running task.Work() and FinishWorker
// while the host waits. Returns when the host's wait is over. A Task has:
//   using Outcome = ...;
//   std::optional<Outcome> Prepare();            calling thread: a refusal, or go on
//   Outcome Work();                               worker thread
//   TaskProgress& Progress();
//   Outcome NoThread() const;                     shown when no worker could start
//   bool DoneBeforeMessage(const Outcome&) const; the done flag before the outcome is shown
template <typename Task>
void RunTaskOnWorker(Task& task, TaskHost<typename Task::Outcome>& host) {
    using TaskOutcomeType = typename Task::Outcome;
    if (std::optional<TaskOutcomeType> refusal = task.Prepare()) {
        host.ShowRefusal(*refusal);
        return;
    }
    ShowOutcome<TaskOutcomeType> show = host.WorkerShow();
    const bool started = host.StartThread([&task, show] {
        TaskProgress& progress = task.Progress();
        const TaskOutcomeType outcome = task.Work();
        FinishWorker(progress, outcome, task.DoneBeforeMessage(outcome), show);
    });
    if (!started) {
        host.ShowRefusal(task.NoThread());
        return;
    }
    host.WaitForWorker(task.Progress());
}

// A task made of one function: no checks of its own, the outcome shown before the done flag.
template <typename OutcomeType>
class FunctionTask {
public:
    using Outcome = OutcomeType;
    using Work_ = std::function<Outcome(TaskProgress&)>;
    FunctionTask(Work_ work, Outcome noThread)
        : work_(std::move(work)), noThread_(std::move(noThread)) {}

    std::optional<Outcome> Prepare() {
        progress_.Reset();
        return std::nullopt;
    }
    Outcome Work() { return work_(progress_); }
    TaskProgress& Progress() { return progress_; }
    Outcome NoThread() const { return noThread_; }
    bool DoneBeforeMessage(const Outcome&) const { return false; }

private:
    Work_ work_;
    Outcome noThread_;
    TaskProgress progress_;
};

// Reports the progress fraction while a windowless front end waits for the worker.
using ProgressPoll = std::function<void(double fraction)>;

// Hands the fraction to `poll` every 100 ms until the done flag is set, and once more then.
void PollProgressUntilDone(const TaskProgress& progress, const ProgressPoll& poll);

// A host for front ends without windows: keeps the outcome and joins the worker. With a poll,
// the wait reads the progress fraction every 100 ms until the done flag is set (as the
// phone's progress dialog does) and hands it to the poll, on the calling thread.
template <typename Outcome>
class JoiningTaskHost : public TaskHost<Outcome> {
public:
    explicit JoiningTaskHost(ProgressPoll poll = {}) : poll_(std::move(poll)) {}
    ~JoiningTaskHost() override {
        if (worker_.joinable()) worker_.join();
    }
    JoiningTaskHost(const JoiningTaskHost&) = delete;
    JoiningTaskHost& operator=(const JoiningTaskHost&) = delete;

    void ShowRefusal(const Outcome& outcome) override { outcome_ = outcome; }
    ShowOutcome<Outcome> WorkerShow() override {
        return [this](const Outcome& outcome) { outcome_ = outcome; };
    }
    void WaitForWorker(TaskProgress& progress) override {
        if (poll_) PollProgressUntilDone(progress, poll_);
        if (worker_.joinable()) worker_.join();
    }
    bool StartThread(std::function<void()> work) override {
        return parvox::StartThread(worker_, std::move(work));
    }
    // The refusal or the worker's outcome; valid once RunTaskOnWorker has returned.
    const Outcome& Result() const { return outcome_; }

private:
    ProgressPoll poll_;
    Outcome outcome_{};
    std::thread worker_;
};

}  // namespace parvox
