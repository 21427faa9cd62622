// Where the main form's controls go for a screen: the size handler's table as a pure function.
#pragma once

#include "mobile/ui/scaling.h"

#include <vector>

namespace parvox::mobile {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct PlacedControl {
    int id;
    Rect rect;
};

// True for screens whose height is at least 800 pixels: big buttons and extra top margins.
constexpr bool IsBigScreen(int screenHeight) { return screenHeight >= 800; }
// Side of the picture buttons' images before scaling: 72 on big screens, else 64.
constexpr int PictureSide(int screenHeight) { return IsBigScreen(screenHeight) ? 72 : 64; }

// Every control of the main form, top to bottom, for a screen of W x H pixels at `dpi`.
std::vector<PlacedControl> LayoutMainForm(int screenWidth, int screenHeight, Dpi dpi);

// The rectangle of `id` in a layout; an empty rectangle when absent.
Rect FindPlaced(const std::vector<PlacedControl>& layout, int id);

// A row of the form, one target for a tap or a key: a picture button with its caption and, for
// Backup and Restore, the description below the caption.
struct FormRow {
    int button;  // IDC_BACKUP, IDC_RESTORE, IDC_EXIT
    Rect rect;   // the row's controls from top to bottom, as wide as the widest row
};
// The rows of a layout, top to bottom.
std::vector<FormRow> FormRows(const std::vector<PlacedControl>& layout);
// The button of the row at a point of the form; 0 for none.
int RowAt(const std::vector<FormRow>& rows, int x, int y);
// The button `step` rows below `button` (above for a negative step), staying at the first and
// the last row: where Down and Up move the keyboard focus.
int NextRowButton(int button, int step);

}  // namespace parvox::mobile
