// The phone's resolution scaling and screen metrics. Lengths are written for a 96-dpi screen and
// scaled by the screen's logical DPI; the layouts use the screen's size, not a window's.
#pragma once

namespace parvox::mobile {

struct Dpi {
    int x = 96;
    int y = 96;
};

// (v x dpi + 48) div 96, truncating toward zero.
constexpr int ScaleWithDpi(int v, int dpi) { return (v * dpi + 48) / 96; }

// The logical DPI of the screen: set once at start from the device the program plays (--dpi);
// when never set, read once from the primary screen, -1 when there is none. GUI thread only.
void SetLogicalDpi(Dpi dpi);
Dpi LogicalDpi();

int ScaleX(int v);
int ScaleY(int v);

// The screen size in pixels (the platform's system metrics): set at start (--screen) and on
// rotation. GUI thread only.
struct ScreenSize {
    int width = 240;
    int height = 320;
};
void SetScreenSize(ScreenSize size);
ScreenSize CurrentScreenSize();

}  // namespace parvox::mobile
