// How far a running task has got, shared by the thread that works and the thread that waits:
// the fraction done, the done flag and a request to stop. Every member is atomic, so either
// thread may read or write at any time; nothing else of a task is shared between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace parvox {

class TaskProgress {
public:
    // Worker: records done of total (no total counts as 0) or a fraction, clamped to 0..1.
    void Report(uint64_t done, uint64_t total) {
        SetFraction(total ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
    }
    void SetFraction(double fraction) {
        fraction_.store(fraction > 1.0 ? 1.0 : (fraction >= 0.0 ? fraction : 0.0));
    }
    double Fraction() const { return fraction_.load(); }

    // A callback for engines that report (done, total) after each record.
    std::function<void(uint64_t, uint64_t)> Reporter() {
        return [this](uint64_t done, uint64_t total) { Report(done, total); };
    }

    // Set by the worker as its very last step: after it, the worker touches nothing of the
    // task, so a waiter that sees the flag may end.
    void SetDone() { done_.store(true); }
    bool Done() const { return done_.load(); }

    // Asked by the waiter; a task that can stop part-way reads it between its steps and ends
    // early. Tasks that must run whole (a transaction, a file written in one piece) ignore it.
    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

    // Before a run: nothing done, no stop asked.
    void Reset() {
        fraction_.store(0.0);
        done_.store(false);
        stop_.store(false);
    }

private:
    std::atomic<double> fraction_{0.0};
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace parvox
