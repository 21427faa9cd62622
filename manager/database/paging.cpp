/*
 * Works out where a paging control leads and what the bar shows, from a PageState alone.
 * PageAfterMove and PageForChoice change nothing: they hand back a target page, and the caller has
 * to put it into the state.
 */
#include "manager/database/paging.h"

namespace parvox {

std::optional<int32_t> PageAfterMove(const PageState& s, PagingMove move) {
    // A button with nowhere to go breaks out to the nullopt at the end; with 0 pages and page 0
    // that is so for all four.
    switch (move) {
        case PagingMove::First:
            if (s.currentPage > 1) return 1;
            break;
        case PagingMove::Prev:
            if (s.currentPage > 1) return s.currentPage - 1;
            break;
        case PagingMove::Next:
            if (s.currentPage < s.pageCount) return s.currentPage + 1;
            break;
        case PagingMove::Last:
            if (s.currentPage < s.pageCount) return s.pageCount;
            break;
    }
    return std::nullopt;
}

std::optional<int32_t> PageForChoice(const PageState& s, int index) {
    // Entries count from 0, pages from 1: on page 3 of 5, index 2 gives nothing and index 4 gives
    // page 5.
    if (index < 0 || index >= s.pageCount || index + 1 == s.currentPage) return std::nullopt;
    return index + 1;
}

std::string PageCountLabel(int32_t pageCount) { return "/" + std::to_string(pageCount); }

PagingBar PagingBarFor(const PageState& s) {
    PagingBar bar;
    bar.firstUsable = bar.prevUsable = s.currentPage > 1;
    bar.nextUsable = bar.lastUsable = s.currentPage != s.pageCount;
    if (s.pageCount <= 0) {
        bar.entries = {"0"};
        bar.selected = 0;
    } else {
        bar.entries.reserve(static_cast<size_t>(s.pageCount));
        for (int32_t i = 1; i <= s.pageCount; ++i) bar.entries.push_back(std::to_string(i));
        // Page 3 of 5 selects entry 2; a page outside the list selects entry 0, so the index fits
        // entries.
        bar.selected = s.currentPage >= 1 && s.currentPage <= s.pageCount ? s.currentPage - 1 : 0;
    }
    bar.countLabel = PageCountLabel(s.pageCount);
    return bar;
}

}  // namespace parvox
