/*
 * Starts a task's work on a thread that is either detached or kept for joining, and passes the
 * outcome through a callback.
 */
#include "mobile/store/task_worker.h"

#include <chrono>
#include <system_error>

namespace parvox {

bool TaskHost::StartThread(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void FinishWorker(std::atomic<int>& done, const TaskOutcome& outcome, const ShowOutcome& show) {
    if (outcome.doneBeforeMessage) {
        // Once this is set the task owning the flag may be gone, so the show call below uses only
        // the outcome.
        done.store(1);
        show(outcome);
    } else {
        show(outcome);
        done.store(1);
    }
}

JoiningTaskHost::~JoiningTaskHost() {
    if (worker_.joinable()) worker_.join();
}

ShowOutcome JoiningTaskHost::WorkerShow() {
    return [this](const TaskOutcome& outcome) { outcome_ = outcome; };
}

void JoiningTaskHost::WaitForWorker(std::atomic<double>& progress, std::atomic<int>& done) {
    if (poll_) {
        while (done.load() == 0) {
            poll_(progress.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The fraction may have moved since the loop's last poll.
        poll_(progress.load());
    }
    // The flag can be set before the outcome is shown, so the join is what makes outcome_ complete
    // here.
    if (worker_.joinable()) worker_.join();
}

bool JoiningTaskHost::StartThread(std::function<void()> work) {
    try {
        worker_ = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace parvox
