#include "mobile/store/task_worker.h"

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

void JoiningTaskHost::WaitForWorker(std::atomic<double>&, std::atomic<int>&) {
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
