#include "platform/file_filter.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using Filters = std::vector<std::string>;

TEST(FileDialogFilters, EachPatternShowsOnce) {
    struct Case {
        const char* filter;
        Filters shown;
    };
    const Case cases[] = {
        {"Parvox File(*.pvx)|*.pvx|", {"Parvox File(*.pvx)"}},
        {"Parvox File(*.pvx)|*.pvx|Text File(*.txt)|*.txt|",
         {"Parvox File(*.pvx)", "Text File(*.txt)"}},
        // A description without its patterns gets them; ";" separates patterns.
        {"Transfer files|*.pvx;*.bak|", {"Transfer files (*.pvx *.bak)"}},
        {"Pictures (PNG)|*.png|", {"Pictures (PNG) (*.png)"}},
        {"All Files(*)|*|", {"All Files(*)"}},
        // Without the closing bar, and up to the first empty description.
        {"Parvox File(*.bak)|*.bak", {"Parvox File(*.bak)"}},
        {"A(*.a)|*.a||B(*.b)|*.b|", {"A(*.a)"}},
        {"", {}},
        {"no pattern", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogFilters(c.filter), c.shown) << c.filter;
}

}  // namespace
}  // namespace parvox
