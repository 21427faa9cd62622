/*
 * Draws a one-line progress bar by rewriting the same terminal line, and erases it when done.
 * Fractions are clamped and rounded down, and Update remembers what it drew so that an unchanged
 * bar costs no output. RunWithProgressBar moves the work to a worker and feeds its progress to the
 * bar through the task host's poll.
 */
#include "cli/progress_bar.h"

#include "tasks/task_runner.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace parvox::cli {
namespace {

constexpr size_t kWidth = 30;

double Clamp(double fraction) {
    // std::clamp would hand a NaN back, and converting that to an integer is undefined.
    if (std::isnan(fraction)) return 0.0;
    return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

std::string ProgressBarText(std::string_view label, double fraction, size_t width) {
    fraction = Clamp(fraction);
    // With fraction 0.5 and width 30 this gives 15 filled cells and 50%. The clamp keeps filled at
    // or below width, so width - filled cannot wrap.
    const auto filled = static_cast<size_t>(std::floor(fraction * static_cast<double>(width)));
    const auto percent = static_cast<int>(std::floor(fraction * 100.0));
    std::string text(label);
    text += " [" + std::string(filled, '#') + std::string(width - filled, ' ') + "] ";
    const std::string number = std::to_string(percent);
    // The percentage has at most three digits, so the subtraction stays at 0 or above: "7" gets
    // two spaces, "100" none. The text thus keeps one length per label, and a redraw covers the
    // previous one fully.
    text += std::string(3 - number.size(), ' ') + number + "%";
    return text;
}

ProgressBar::ProgressBar(std::ostream& err, bool enabled, std::string label)
    : err_(err), enabled_(enabled), label_(std::move(label)) {
    Update(0.0);
}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(double fraction) {
    if (!enabled_) return;
    fraction = Clamp(fraction);
    const auto percent = static_cast<int>(std::floor(fraction * 100.0));
    const auto filled = static_cast<int>(std::floor(fraction * static_cast<double>(kWidth)));
    // Both values are needed: going from 0.33 to 0.334 stays at 33% but fills a tenth cell.
    if (percent == percent_ && filled == filled_) return;
    const std::string text = ProgressBarText(label_, fraction, kWidth);
    err_ << '\r' << text << std::flush;
    percent_ = percent;
    filled_ = filled;
    drawn_ = text.size();
}

void ProgressBar::Update(uint64_t done, uint64_t total) {
    // A total of 0 counts as finished, which also avoids dividing zero by zero.
    Update(total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
}

ProgressFn ProgressBar::Callback() {
    if (!enabled_) return {};
    // The callback holds a pointer to this bar and must not outlive it.
    return [this](uint64_t done, uint64_t total) { Update(done, total); };
}

void ProgressBar::Clear() {
    // A negative percent_ means nothing is drawn, so the destructor writes nothing after an
    // earlier Clear.
    if (!enabled_ || percent_ < 0) return;
    err_ << '\r' << std::string(drawn_, ' ') << '\r' << std::flush;
    // With both reset, the next Update draws again even for the same fraction.
    percent_ = -1;
    filled_ = -1;
}

Outcome RunWithProgressBar(std::ostream& err, bool enabled, std::string label,
                           const std::function<Outcome(const ProgressFn&)>& work) {
    ProgressBar bar(err, enabled, std::move(label));
    FunctionTask<Outcome> task([&work](TaskProgress& p) { return work(p.Reporter()); },
                               Outcome{kCreateThreadErrorText, true});
    JoiningTaskHost<Outcome> host(enabled ? ProgressPoll([&bar](double f) { bar.Update(f); })
                                          : ProgressPoll());
    RunTaskOnWorker(task, host);
    // Erased before returning, so that whatever the caller prints next starts on an empty line.
    bar.Clear();
    return host.Result();
}

}  // namespace parvox::cli
