// How the pages show an MMS's parts, as pure functions: which parts show as pictures and at what
// size, the line of every other part, its icon's kind, the links the conversation page gives
// the parts, and the list's paper-clip count. No widgets, no state: any thread; tested directly.
#pragma once

#include "manager/database/mms_parts.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string_view>

namespace parvox::ui {

// A picture shows as a thumbnail at most this many pixels on its long side.
inline constexpr int kThumbnailLongSide = 240;
// Until its thumbnail is decoded a picture holds a box of this size (most phone pictures are 4:3).
inline constexpr QSize kThumbnailPlaceholder(kThumbnailLongSide, kThumbnailLongSide * 3 / 4);
// A picture of more bytes is shown as a line, not decoded: a thumbnail is not worth holding
// that much in memory.
inline constexpr uint64_t kMaxInlinePictureBytes = 32ull << 20;
// A part's name longer than this shows its start and end with an ellipsis between.
inline constexpr qsizetype kMaxShownNameChars = 80;

// The size of a picture of `original` size scaled down, keeping its shape, so that its long
// side is at most `longSide`; a smaller picture keeps its size. Never below one pixel a side;
// an empty or invalid size gives an empty size.
QSize ThumbnailSize(QSize original, int longSide = kThumbnailLongSide);

// Whether the part shows as a thumbnail: a picture type the window decodes (JPEG, PNG, GIF,
// BMP, WebP), bytes stored (not unreadable, not empty) and at most kMaxInlinePictureBytes.
// Every other attachment shows as a line.
bool ShowsInline(const MmsPart& part);

// What kind of thing a part is, for its icon.
enum class AttachmentKind { Picture, Video, Audio, Contact, Calendar, Document, Other };
AttachmentKind KindOfAttachment(std::string_view contentType);

// The part's name for people (MmsPartName, UTF-8) as the window shows it: control characters
// as U+FFFD, a long name cut in the middle.
QString ShownPartName(const MmsPart& part);

// A part's line: "Lena Weber.vcf  text/x-vcard  120 bytes"; "unreadable" for the size of a
// part whose data could not be read.
QString PartLineText(const MmsPart& part);

// The link of a part in the conversation page ("part:12") and back; nothing for other links.
QUrl PartLink(int64_t partId);
std::optional<int64_t> PartIdOfLink(const QUrl& link);

// The name under which the page and the cache hold a thumbnail: by the bytes' digest, so that
// the same picture twice is one image, and a key that a later part reuses never shows an
// earlier picture.
QString ThumbnailResourceName(const MmsPart& part);
// Whether a resource name is a thumbnail's (not an icon's).
bool IsThumbnailName(const QString& name);

// The list's Content cell of a message with attachments: the count before the text, "(2) ".
QString ClipCountText(size_t attachments);

}  // namespace parvox::ui
