// Documents lay out text with Qt's fonts, which need a QGuiApplication. The windows have one;
// `parvox` makes one here, on Qt's offscreen platform, so no display is needed. Main thread,
// before the first document; it lives until the program ends.
#pragma once

namespace parvox::document {

// Does nothing when an application object exists already.
void EnsureGuiApplication();

}  // namespace parvox::document
