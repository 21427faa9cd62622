/*
 * Works out rectangles and widths with plain integer arithmetic from the sizes passed in, keeping
 * no state between calls. PlaceRow chains the paging row, taking each left edge from the item
 * before it. RowSpan runs that same chain from zero to measure the row, so ComputePaneLayout can
 * choose where the row starts before placing it, and PaneMinimumWidth follows any change to the
 * gaps.
 */
#include "manager/ui/pane_layout.h"

#include <algorithm>

namespace parvox::ui {
namespace {

constexpr int kButton = 16;
constexpr int kRowMargin = 4;  // right of the page-count label

// A label sized to its text plus 2 pixels each way, centred on the 16-pixel row when lower.
QRect Label(int left, int rowTop, QSize extent) {
    const int w = extent.width() + 2, h = extent.height() + 2;
    // A text 10 high gives h = 12 and sits 2 pixels down; a label of 16 or more starts at the
    // row's top and grows downwards.
    const int top = h < kButton ? rowTop + (kButton - h) / 2 : rowTop;
    return {left, top, w, h};
}

// Adds left and width because QRect::right() is one pixel less than the true edge.
int After(const QRect& r, int gap) { return r.left() + r.width() + gap; }

// The paging row with its First button at `left`.
void PlaceRow(PaneLayout& l, int left, int row, const std::array<QSize, 6>& ext,
              int pageListWidth) {
    l.first = QRect(left, row, kButton, kButton);
    l.labels[kFirstLabel] = Label(After(l.first, 5), row, ext[kFirstLabel]);
    l.prev = QRect(After(l.labels[kFirstLabel], 15), row, kButton, kButton);
    l.labels[kPrevLabel] = Label(After(l.prev, 5), row, ext[kPrevLabel]);
    l.next = QRect(After(l.labels[kPrevLabel], 15), row, kButton, kButton);
    l.labels[kNextLabel] = Label(After(l.next, 5), row, ext[kNextLabel]);
    l.last = QRect(After(l.labels[kNextLabel], 5), row, kButton, kButton);
    l.labels[kLastLabel] = Label(After(l.last, 5), row, ext[kLastLabel]);
    l.labels[kPageLabel] = Label(After(l.labels[kLastLabel], 10), row, ext[kPageLabel]);
    l.pageList = QRect(After(l.labels[kPageLabel], 0), row, pageListWidth, kButton);
    l.labels[kCountLabel] = Label(After(l.pageList, 0), row, ext[kCountLabel]);
}

// The row's width from its First button to the end of the count label, and the margin.
int RowSpan(const std::array<QSize, 6>& ext, int pageListWidth) {
    PaneLayout l;
    PlaceRow(l, 0, 0, ext, pageListWidth);
    return After(l.labels[kCountLabel], kRowMargin);
}

}  // namespace

PaneLayout ComputePaneLayout(int cx, int cy, const std::array<QSize, 6>& ext, int pageListWidth) {
    PaneLayout l;
    l.tab = QRect(2, 2, cx, cy - 25);
    // The tab control's rectangle moved 2 left, 18 down, right and bottom 5 in, given to the
    // pages as their place within it.
    const int left = l.tab.left() - 2, top = l.tab.top() + 18;
    const int right = l.tab.left() + l.tab.width() - 5, bottom = l.tab.top() + l.tab.height() - 5;
    l.pages = QRect(left, top, right - left, bottom - top);
    // The row starts 50 pixels in; a narrow pane takes that room first.
    const int rowLeft = std::clamp(cx - RowSpan(ext, pageListWidth), kRowLeftMin, kRowLeft);
    // With a row span of 360, a pane 420 wide starts the row at 50, one of 390 at 30, and one of
    // 350 at 4, where the row's end is cut off.
    PlaceRow(l, rowLeft, cy - 21, ext, pageListWidth);
    return l;
}

int PaneMinimumWidth(const std::array<QSize, 6>& ext, int pageListWidth) {
    return kRowLeftMin + RowSpan(ext, pageListWidth);
}

int PageNumberDigits(int32_t pageCount) {
    // Starting at 1 gives a count of 0 its one digit.
    int digits = 1;
    for (int32_t n = pageCount; n >= 10; n /= 10) ++digits;
    return digits;
}

int PageFieldWidth(int32_t pageCount, int digitWidth, int chrome) {
    return std::max(kPageListMinWidth, PageNumberDigits(pageCount) * digitWidth + chrome);
}

QSize DialogUnitsToPixels(QSize units, int baseX, int baseY) {
    // Adding half the divisor rounds to nearest: 50 units at baseX 7 give 352 / 4 = 88.
    return {(units.width() * baseX + 2) / 4, (units.height() * baseY + 4) / 8};
}

int ContentColumnWidth(int viewportWidth, int otherColumns, int minimum) {
    return std::max(minimum, viewportWidth - otherColumns);
}

ColumnWidths FitListColumns(int viewportWidth, ColumnNeeds needs, int contentMinimum,
                            int floor) {
    ColumnWidths w;
    w.time = needs.time;
    const int room = std::max(0, viewportWidth - w.time - contentMinimum);
    if (needs.sender + needs.recipients <= room) {
        w.sender = needs.sender;
        w.recipients = needs.recipients;
    } else {
        // The needs exceed room here, so at most one fits its half. With room 480 and needs of 100
        // and 500, Sender gets 100 and Recipients 380.
        const int half = room / 2;
        if (needs.sender <= half) {
            w.sender = needs.sender;
            w.recipients = room - w.sender;
        } else if (needs.recipients <= half) {
            w.recipients = needs.recipients;
            w.sender = room - w.recipients;
        } else {
            w.sender = half;
            w.recipients = room - half;
        }
    }
    // Must come before Content is computed, since it can widen the columns beyond room: with room
    // 0, needs of 100 and 500 and a floor of 60, both become 60.
    w.sender = std::max(w.sender, std::min(needs.sender, floor));
    w.recipients = std::max(w.recipients, std::min(needs.recipients, floor));
    w.content = std::max(contentMinimum, viewportWidth - w.sender - w.recipients - w.time);
    return w;
}

QRect FirstWindowGeometry(const QRect& available, QSize preferred, QMargins frame) {
    const QRect inside = available.marginsRemoved(frame);
    // The lower bound of 1 x 1 keeps the size valid when the frame uses up the whole area.
    const QSize size = preferred.boundedTo(inside.size()).expandedTo(QSize(1, 1));
    return {inside.left() + (inside.width() - size.width()) / 2,
            inside.top() + (inside.height() - size.height()) / 2, size.width(), size.height()};
}

}  // namespace parvox::ui
