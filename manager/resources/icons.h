// The PC program's pictures, drawn in code so they stay crisp at any screen scale: the
// application icon 128, the seven tree icons (20 x 20) and the eight paging icons (16 x 16,
// a usable and a not-usable look per button). GUI thread only (QPixmap).
#pragma once

#include <QIcon>
#include <QImage>

namespace parvox::res {

// The icon of a resource id (resource.h), with pixmaps for device pixel ratios 1, 2 and 3;
// a null icon for an unknown id.
QIcon LoadIconRes(int id);

// The logical size of an icon id in pixels (20, 16, or 32 for the application icon).
int IconLogicalSize(int id);

// One rendering of the picture of an id at a pixel size (for tests and the About box).
QImage RenderIconRes(int id, int pixels);

}  // namespace parvox::res
