#include "manager/ui/pane_layout.h"

#include <algorithm>

namespace parvox::ui {
namespace {

constexpr int kButton = 16;

// A label sized to its text plus 2 pixels each way, centred on the 16-pixel row when lower.
QRect Label(int left, int rowTop, QSize extent) {
    const int w = extent.width() + 2, h = extent.height() + 2;
    const int top = h < kButton ? rowTop + (kButton - h) / 2 : rowTop;
    return {left, top, w, h};
}

int After(const QRect& r, int gap) { return r.left() + r.width() + gap; }

}  // namespace

PaneLayout ComputePaneLayout(int cx, int cy, const std::array<QSize, 6>& ext) {
    PaneLayout l;
    l.tab = QRect(2, 2, cx, cy - 25);
    // The tab control's rectangle moved 2 left, 18 down, right and bottom 5 in, given to the
    // pages as their place within it.
    const int left = l.tab.left() - 2, top = l.tab.top() + 18;
    const int right = l.tab.left() + l.tab.width() - 5, bottom = l.tab.top() + l.tab.height() - 5;
    l.pages = QRect(left, top, right - left, bottom - top);

    const int row = cy - 21;
    l.first = QRect(50, row, kButton, kButton);
    l.labels[kFirstLabel] = Label(71, row, ext[kFirstLabel]);
    l.prev = QRect(After(l.labels[kFirstLabel], 15), row, kButton, kButton);
    l.labels[kPrevLabel] = Label(After(l.prev, 5), row, ext[kPrevLabel]);
    l.next = QRect(After(l.labels[kPrevLabel], 15), row, kButton, kButton);
    l.labels[kNextLabel] = Label(After(l.next, 5), row, ext[kNextLabel]);
    l.last = QRect(After(l.labels[kNextLabel], 5), row, kButton, kButton);
    l.labels[kLastLabel] = Label(After(l.last, 5), row, ext[kLastLabel]);
    l.labels[kPageLabel] = Label(After(l.labels[kLastLabel], 10), row, ext[kPageLabel]);
    l.pageList = QRect(After(l.labels[kPageLabel], 0), row, 40, kButton);
    l.labels[kCountLabel] = Label(After(l.pageList, 0), row, ext[kCountLabel]);
    return l;
}

QSize DialogUnitsToPixels(QSize units, int baseX, int baseY) {
    return {(units.width() * baseX + 2) / 4, (units.height() * baseY + 4) / 8};
}

int ContentColumnWidth(int viewportWidth, int otherColumns, int minimum) {
    return std::max(minimum, viewportWidth - otherColumns);
}

}  // namespace parvox::ui
