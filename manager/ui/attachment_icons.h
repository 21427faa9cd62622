// The pictures of the MMS parts, drawn in code like the program's other icons: one per kind of
// attachment (16 x 16, before a part's line), the paper clip of the list, and the box a picture
// holds until its thumbnail is decoded. GUI thread only (QPixmap).
#pragma once

#include "manager/ui/attachment_rules.h"

#include <QIcon>
#include <QImage>
#include <QSize>

namespace parvox::ui {

inline constexpr int kAttachmentIconSize = 16;

// The icon of a kind at `pixels` square.
QImage AttachmentIconImage(AttachmentKind kind, int pixels = kAttachmentIconSize);
// The paper clip of the list's Content cell, with pixmaps for device pixel ratios 1 to 3.
QIcon PaperClipIcon();
QImage PaperClipImage(int pixels);
// A light box with a picture sign in its middle, of the given size.
QImage PicturePlaceholder(QSize size);

}  // namespace parvox::ui
