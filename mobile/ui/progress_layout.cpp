/*
 * Computes the percentage and the control rectangles of the progress dialog from plain numbers,
 * without touching a widget.
 */
#include "mobile/ui/progress_layout.h"

#include "mobile/resources/resource.h"

namespace parvox::mobile {

int ProgressPercent(double fraction) { return static_cast<int>(fraction * 100.0); }

std::vector<PlacedControl> LayoutProgressDialog(int cx, Dpi dpi) {
    auto sx = [&](int v) { return ScaleWithDpi(v, dpi.x); };
    auto sy = [&](int v) { return ScaleWithDpi(v, dpi.y); };
    auto box = [](int id, int left, int top, int width, int height) {
        return PlacedControl{id, Rect{left, top, left + width, top + height}};
    };
    // The bar takes 80% of the width, centred: for cx = 240, w0 is 192 and x0 is 24.
    const int w0 = static_cast<int>(cx * 0.8);
    const int x0 = (cx - w0) / 2;
    // Adds up the parts scaled one by one, as the bar's own rectangle does, so the gap below the
    // bar is exactly sy(3) whatever the rounding.
    const int y1 = sy(50) + sy(20) + sy(3);
    const int numberLeft = x0 + (w0 - sx(64)) / 2;
    return {
        box(IDC_PROGRESS_BAR, x0, sy(50), w0, sy(20)),
        box(IDC_PERCENT, numberLeft, y1, sx(48), sy(16)),
        box(IDC_PERCENT_SIGN, numberLeft + sx(48), y1, sx(16), sy(16)),
        box(IDC_TITLE, x0, sy(50) - sy(16) - sy(10), cx - x0, sy(16)),
        box(IDC_ADDRESS, x0, y1 + sy(25), cx - x0, sy(16)),
    };
}

}  // namespace parvox::mobile
