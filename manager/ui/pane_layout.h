// Where the message pane puts its controls for a client area of cx by cy pixels: the tab
// control, the tab pages inside it, and the paging row at the bottom. Pure; tested directly.
#pragma once

#include <QRect>
#include <QSize>

#include <array>

namespace parvox::ui {

// The labels of the paging row, left to right.
enum PagingLabel { kFirstLabel, kPrevLabel, kNextLabel, kLastLabel, kPageLabel, kCountLabel };

struct PaneLayout {
    QRect tab;    // in the pane
    QRect pages;  // in the tab control
    QRect first, prev, next, last;  // the 16 x 16 buttons
    std::array<QRect, 6> labels;    // by PagingLabel
    QRect pageList;
};

// textExtents: each label's text extent in its font, by PagingLabel.
PaneLayout ComputePaneLayout(int cx, int cy, const std::array<QSize, 6>& textExtents);

// The list's Content column: the width the other columns leave in the viewport, never less
// than its own starting width.
int ContentColumnWidth(int viewportWidth, int otherColumns, int minimum);

// Dialog units to pixels for a font whose average character is baseX wide and baseY high
// (x: units * baseX / 4, y: units * baseY / 8, rounded).
QSize DialogUnitsToPixels(QSize units, int baseX, int baseY);

}  // namespace parvox::ui
