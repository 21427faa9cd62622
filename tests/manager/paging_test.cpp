/*
 * Checks the page arithmetic behind a paging bar and the default name of an export, by calling the
 * functions directly with plain values, so no database is opened. A message count becomes a page
 * count and a current page, and from that state come the bar's entries and usable buttons, the
 * page a button leads to and the page a list choice leads to. Pages count from 1 and list entries
 * from 0, and an empty result has the state 0 of 0. The static assertions on parameter binding are
 * settled when the file compiles.
 */
#include "manager/database/export_name.h"
#include "manager/database/paging.h"
#include "manager/database/sqlite_db.h"
#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

#include <string>

namespace parvox {
namespace {

// Text and TextOrNull bind without a copy: a temporary string must not compile.
template <typename T>
concept BindsText = requires(T&& s) { CSqliteParam::Text(std::forward<T>(s)); };
template <typename T>
concept BindsTextOrNull = requires(T&& s) { CSqliteParam::TextOrNull(std::forward<T>(s)); };
// For an lvalue, T is deduced as a reference and T&& collapses to it, so the concept asks about a
// named string that outlives the call expression.
static_assert(BindsText<const std::string&> && BindsText<std::string&>);
static_assert(!BindsText<std::string&&> && !BindsText<std::string>);
static_assert(BindsTextOrNull<const std::string&> && !BindsTextOrNull<std::string>);
static_assert(BindsText<const char*>);

TEST(PagingBar, ForMessageCounts) {
    struct Case {
        int32_t messages;
        PageState want;
        std::vector<std::string> entries;
        std::string label;
    };
    // A page holds 50 messages: 50 still fit on one, 51 need a second, and 120 fill two and leave
    // 20 for a third. No messages means no pages, yet the list keeps one entry, "0".
    const Case cases[] = {
        {0, {0, 0}, {"0"}, "/0"},
        {50, {1, 1}, {"1"}, "/1"},
        {51, {2, 1}, {"1", "2"}, "/2"},
        {120, {3, 1}, {"1", "2", "3"}, "/3"},
    };
    for (const Case& c : cases) {
        const PageState s = FirstPageState(c.messages);
        EXPECT_EQ(s, c.want) << c.messages;
        const PagingBar bar = PagingBarFor(s);
        EXPECT_EQ(bar.entries, c.entries) << c.messages;
        // An index into the entries, so 0 is page 1, or the lone "0" entry when there are no
        // pages.
        EXPECT_EQ(bar.selected, 0) << c.messages;
        EXPECT_EQ(bar.countLabel, c.label) << c.messages;
        EXPECT_FALSE(bar.firstUsable || bar.prevUsable) << c.messages;
        // Next and Last only lead somewhere when there is a later page.
        EXPECT_EQ(bar.nextUsable, s.pageCount > 1) << c.messages;
        EXPECT_EQ(bar.lastUsable, s.pageCount > 1) << c.messages;
    }
}

TEST(PagingBar, IconsFollowThePosition) {
    // Page 2 of 3: everything usable, entry 2 selected.
    PagingBar bar = PagingBarFor({3, 2});
    EXPECT_TRUE(bar.firstUsable && bar.prevUsable && bar.nextUsable && bar.lastUsable);
    EXPECT_EQ(bar.selected, 1);
    // Last page: Next and Last not usable.
    bar = PagingBarFor({3, 3});
    EXPECT_TRUE(bar.firstUsable && bar.prevUsable);
    EXPECT_FALSE(bar.nextUsable || bar.lastUsable);
    EXPECT_EQ(bar.selected, 2);
}

TEST(PagingMoves, ButtonsStayWithinThePages) {
    struct Case {
        PageState state;
        PagingMove move;
        // Empty when the move leads to no other page, so there is nothing to load.
        std::optional<int32_t> want;
    };
    const Case cases[] = {
        {{3, 1}, PagingMove::First, std::nullopt},
        {{3, 1}, PagingMove::Prev, std::nullopt},
        {{3, 1}, PagingMove::Next, 2},
        {{3, 1}, PagingMove::Last, 3},
        {{3, 2}, PagingMove::First, 1},
        {{3, 2}, PagingMove::Prev, 1},
        {{3, 3}, PagingMove::Next, std::nullopt},
        {{3, 3}, PagingMove::Last, std::nullopt},
        {{3, 3}, PagingMove::Prev, 2},
        {{0, 0}, PagingMove::First, std::nullopt},
        {{0, 0}, PagingMove::Next, std::nullopt},
        {{0, 0}, PagingMove::Last, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageAfterMove(c.state, c.move), c.want)
            << c.state.currentPage << "/" << c.state.pageCount << " move "
            << static_cast<int>(c.move);
}

// The choice is an index from 0 and the result a page from 1: index 2 of three entries is page 3,
// while index 3 would be page 4.
TEST(PagingMoves, PageListChoice) {
    EXPECT_EQ(PageForChoice({3, 1}, 2), 3);
    EXPECT_EQ(PageForChoice({3, 1}, 0), std::nullopt);  // the page shown: no reload
    EXPECT_EQ(PageForChoice({3, 1}, 3), std::nullopt);  // beyond the pages
    EXPECT_EQ(PageForChoice({3, 1}, -1), std::nullopt);
    EXPECT_EQ(PageForChoice({0, 0}, 0), std::nullopt);  // the lone "0" entry
}

// The name stops at the minute and drops the seconds, so 10:05:59 gives 1005. The zone is fixed
// because the digits depend on it.
TEST(ExportName, LocalTimeDigits) {
    test::ScopedTimeZone zone("Europe/Berlin");
    // 2009-07-01 08:05:59 UTC is 10:05 summer time in Berlin.
    EXPECT_EQ(DefaultExportName(1246435559), "SMS_20090701_1005");
    // 2009-12-31 23:30 UTC is already the next year in Berlin (winter time).
    EXPECT_EQ(DefaultExportName(1262302200), "SMS_20100101_0030");
}

}  // namespace
}  // namespace parvox
