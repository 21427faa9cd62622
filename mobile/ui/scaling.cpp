/*
 * Keeps the logical DPI and the screen size as program-wide values for scaling and layout. Each
 * can be set from outside; the DPI is otherwise read on first use.
 */
#include "mobile/ui/scaling.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace parvox::mobile {

namespace {

std::optional<Dpi>& CachedDpi() {
    static std::optional<Dpi> dpi;
    return dpi;
}

ScreenSize& Screen() {
    static ScreenSize size;
    return size;
}

}  // namespace

void SetLogicalDpi(Dpi dpi) { CachedDpi() = dpi; }

Dpi LogicalDpi() {
    std::optional<Dpi>& cached = CachedDpi();
    if (!cached) {
        const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        // The -1 fallback is cached as well, so a first call before the application object exists
        // fixes it until SetLogicalDpi.
        cached = screen ? Dpi{static_cast<int>(screen->logicalDotsPerInchX()),
                              static_cast<int>(screen->logicalDotsPerInchY())}
                        : Dpi{-1, -1};
    }
    return *cached;
}

int ScaleX(int v) { return ScaleWithDpi(v, LogicalDpi().x); }
int ScaleY(int v) { return ScaleWithDpi(v, LogicalDpi().y); }

void SetScreenSize(ScreenSize size) { Screen() = size; }
ScreenSize CurrentScreenSize() { return Screen(); }

}  // namespace parvox::mobile
