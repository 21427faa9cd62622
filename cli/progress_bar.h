// The progress bar of the long commands (import, export, phone backup and restore): drawn on
// standard error when it is a terminal, and nothing at all otherwise, so that scripts see the
// same output with or without it.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace parvox::cli {

// The bar's text: "LABEL [#####     ]  50%". The fraction is clamped to 0..1 (not a number
// counts as 0); the bar fills and the percentage rounds down, so 100% means done.
std::string ProgressBarText(std::string_view label, double fraction, size_t width = 30);

// Draws the bar on `err` when `enabled`, redrawing only when its text changes; the destructor
// (or Clear) erases it so the next line starts at the left. Used on one thread.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, bool enabled, std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(double fraction);
    void Update(uint64_t done, uint64_t total);
    // A callback for the engines' progress reports; empty when the bar is not drawn, so the
    // engines do no work for it.
    ProgressFn Callback();
    void Clear();

private:
    std::ostream& err_;
    bool enabled_;
    std::string label_;
    int percent_ = -1;  // what is drawn; -1 when nothing is
    size_t drawn_ = 0;  // the drawn text's length
    int filled_ = -1;
};

// Runs a long engine call (import, export) on the task runner's worker while the calling
// thread draws the bar from its progress; returns the engine's outcome once the worker ended.
// The database the call works on is the worker's until then.
Outcome RunWithProgressBar(std::ostream& err, bool enabled, std::string label,
                           const std::function<Outcome(const ProgressFn&)>& work);

}  // namespace parvox::cli
