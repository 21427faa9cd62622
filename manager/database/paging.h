// The paging controls of the message pane as plain rules: where First, Prev, Next, Last and a
// choice in the page list go, which button icons are usable, the page-list entries and the
// page-count label. The window and `parvox page` both use them.
#pragma once

#include "manager/database/pane.h"

#include <optional>
#include <string>
#include <vector>

namespace parvox {

enum class PagingMove { First, Prev, Next, Last };

// The page a button leads to, or nothing when it does nothing: First and Prev on page 1 (or
// with no page), Next and Last on the last page.
std::optional<int32_t> PageAfterMove(const PageState& state, PagingMove move);

// The page the page list's entry at index leads to, or nothing when the index is outside the
// pages or names the page already shown (which is not reloaded).
std::optional<int32_t> PageForChoice(const PageState& state, int index);

// "/%d" with the page count.
std::string PageCountLabel(int32_t pageCount);

// What the paging bar shows for a state. The buttons are never disabled; "usable" picks the icon.
struct PagingBar {
    bool firstUsable = false, prevUsable = false, nextUsable = false, lastUsable = false;
    std::vector<std::string> entries;  // "1".."N", or the single "0" without pages
    int selected = 0;                  // index of the current page's entry
    std::string countLabel;            // "/N"
    friend bool operator==(const PagingBar&, const PagingBar&) = default;
};
PagingBar PagingBarFor(const PageState& state);

}  // namespace parvox
