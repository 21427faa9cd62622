/*
 * Starts threads, reporting a failed start as false, and polls a task's progress for a waiting
 * caller.
 */
#include "tasks/task_runner.h"

#include <chrono>
#include <system_error>

namespace parvox {

bool StartDetachedThread(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool StartThread(std::thread& thread, std::function<void()> work) {
    try {
        // `thread` must not be joinable here: assigning over a running one terminates the program.
        thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void PollProgressUntilDone(const TaskProgress& progress, const ProgressPoll& poll) {
    while (!progress.Done()) {
        poll(progress.Fraction());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Catches progress stored during the last sleep.
    poll(progress.Fraction());
}

}  // namespace parvox
