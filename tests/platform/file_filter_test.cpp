#include "platform/file_filter.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(FileDialogFilters, PatternsOfAnEntry) {
    EXPECT_EQ(FilterPatterns("Phone Backup(*.bak)"), (Filters{"*.bak"}));
    EXPECT_EQ(FilterPatterns("Transfer files (*.pvx *.bak)"), (Filters{"*.pvx", "*.bak"}));
    EXPECT_EQ(FilterPatterns("Pictures (PNG) (*.png)"), (Filters{"*.png"}));
    EXPECT_EQ(FilterPatterns("no patterns"), Filters{});
}

// An open dialog starts on the first entry that shows a file of its folder: a folder of phone
// backups opens on the backups, not on an empty view of the first entry.
TEST(FileDialogFilters, StartsOnTheFirstEntryThatShowsAFile) {
    const Filters entries = {"Parvox File(*.pvx)", "Phone Backup(*.bak)", "All Files(*)"};
    struct Case {
        Filters folder;  // the patterns the folder's files match
        size_t start;
    };
    const Case cases[] = {
        {{"*.bak"}, 1},           // only backups: they show at once
        {{"*.pvx", "*.bak"}, 0},  // both: the first entry, as before
        {{"*.pvx"}, 0},
        {{"*"}, 0},  // other files only: "All Files" does not count, the first entry stays
        {{}, 0},     // an empty folder
    };
    for (const Case& c : cases) {
        const auto has = [&](const Filters& patterns) {
            for (const std::string& p : patterns)
                if (std::find(c.folder.begin(), c.folder.end(), p) != c.folder.end()) return true;
            return false;
        };
        EXPECT_EQ(InitialFilter(entries, has), c.start) << testing::PrintToString(c.folder);
    }
}

}  // namespace
}  // namespace parvox
