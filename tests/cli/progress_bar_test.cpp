#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace parvox::cli {
namespace {

TEST(ProgressBarText, FillsAndRoundsDown) {
    struct Case {
        double fraction;
        std::string want;
    };
    const Case cases[] = {
        {0.0, "Importing [          ]   0%"},
        {0.05, "Importing [          ]   5%"},
        {0.1, "Importing [#         ]  10%"},
        {0.5, "Importing [#####     ]  50%"},
        {0.999, "Importing [######### ]  99%"},  // 100% only when done
        {1.0, "Importing [##########] 100%"},
        {1.7, "Importing [##########] 100%"},
        {-0.5, "Importing [          ]   0%"},
        {std::nan(""), "Importing [          ]   0%"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressBarText("Importing", c.fraction, 10), c.want);
    EXPECT_EQ(ProgressBarText("x", 0.5).size(), std::string("x [] ").size() + 30 + 4);
}

TEST(ProgressBar, DrawsOnlyWhenEnabledAndOnlyChangesThenErasesItself) {
    std::ostringstream quiet;
    {
        ProgressBar bar(quiet, false, "Exporting");
        EXPECT_FALSE(bar.Callback());
        bar.Update(0.5);
    }
    EXPECT_EQ(quiet.str(), "");

    std::ostringstream err;
    {
        ProgressBar bar(err, true, "Exporting");
        const ProgressFn report = bar.Callback();
        ASSERT_TRUE(report);
        for (uint64_t done = 1; done <= 100000; ++done) report(done, 100000);
    }
    const std::string text = err.str();
    // A draw when the percentage or the bar changes (at most 101 + 30 times), not one per
    // record; two more carriage returns erase it.
    const auto draws = std::count(text.begin(), text.end(), '\r') - 2;
    EXPECT_GE(draws, 101);
    EXPECT_LE(draws, 131);
    const std::string last = ProgressBarText("Exporting", 1.0);
    EXPECT_NE(text.find("\r" + last), std::string::npos);
    // Erased at the end: spaces over the bar, back to the left.
    EXPECT_EQ(text.substr(text.size() - last.size() - 2), "\r" + std::string(last.size(), ' ') + "\r");
    // An empty total is done.
    std::ostringstream empty;
    {
        ProgressBar bar(empty, true, "Exporting");
        bar.Update(uint64_t{0}, uint64_t{0});
    }
    EXPECT_NE(empty.str().find("100%"), std::string::npos);
}

}  // namespace
}  // namespace parvox::cli
