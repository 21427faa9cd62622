// The phone program's pictures, drawn in code on a 64-unit square and scaled to the size
// asked for: the three button pictures and the program's icon (a letter with the restore
// arrow). Used by the program that writes the committed bitmaps and by the desktop icons.
#pragma once

#include <QImage>

namespace parvox::mobile::res {

enum class Picture { Backup, Restore, Exit };

// A button strip: two side x side images side by side, normal and pressed (the same picture
// with a thin frame in its accent colour), on white.
QImage DrawStrip(Picture picture, int side);

// The program's icon at pixels x pixels, on white.
QImage DrawIcon(int pixels);

}  // namespace parvox::mobile::res
