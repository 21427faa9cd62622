// Where the message pane puts its controls for a client area of cx by cy pixels: the tab
// control, the tab pages inside it, and the paging row at the bottom; the page field's width
// and the list's column widths. Pure; tested directly.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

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

// The page field's starting width, and where the First button sits when the pane has room
// (the row moves left, to kRowLeftMin, before anything of it is cut off).
inline constexpr int kPageListMinWidth = 40;
inline constexpr int kRowLeft = 50;
inline constexpr int kRowLeftMin = 4;

// textExtents: each label's text extent in its font, by PagingLabel; pageListWidth: the page
// field's width (PageFieldWidth).
PaneLayout ComputePaneLayout(int cx, int cy, const std::array<QSize, 6>& textExtents,
                             int pageListWidth = kPageListMinWidth);

// The narrowest pane whose paging row shows whole: the row from kRowLeftMin to the end of the
// page-count label, and a margin.
int PaneMinimumWidth(const std::array<QSize, 6>& textExtents, int pageListWidth);

// How many digits the largest page number of a selection has (1 for none: the entry "0").
int PageNumberDigits(int32_t pageCount);
// The page field: wide enough for the largest page number (digits of digitWidth pixels, the
// widest digit of its font) beside its frame and arrow (chrome), never narrower than
// kPageListMinWidth.
int PageFieldWidth(int32_t pageCount, int digitWidth, int chrome);

// The list's Content column: the width the other columns leave in the viewport, never less
// than its own starting width.
int ContentColumnWidth(int viewportWidth, int otherColumns, int minimum);

// What the list's text columns need to show their header and every cell of the page whole.
struct ColumnNeeds {
    int sender = 0, recipients = 0, time = 0;
};
struct ColumnWidths {
    int sender = 0, recipients = 0, time = 0, content = 0;
    friend bool operator==(const ColumnWidths&, const ColumnWidths&) = default;
};
// The columns sized to their content for a viewport: Time whole (every row has the same form);
// Sender and Recipients whole while Content keeps contentMinimum, else sharing the room left
// evenly (one that needs less than its half gives the rest to the other), never below the
// smaller of their need and `floor`; Content takes the rest, at least contentMinimum. A list
// wider than the viewport scrolls sideways.
ColumnWidths FitListColumns(int viewportWidth, ColumnNeeds needs, int contentMinimum, int floor);

// Dialog units to pixels for a font whose average character is baseX wide and baseY high
// (x: units * baseX / 4, y: units * baseY / 8, rounded).
QSize DialogUnitsToPixels(QSize units, int baseX, int baseY);

// The main window's first place (its inside, without the frame) when no earlier one is
// remembered: the preferred size, made smaller where the screen's available area less the
// window frame is smaller, the framed window centred in that area.
QRect FirstWindowGeometry(const QRect& available, QSize preferred, QMargins frame);

}  // namespace parvox::ui
