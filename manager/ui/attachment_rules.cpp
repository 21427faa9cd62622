/*
 * Decides how message parts are presented: thumbnail or line, icon kind, shown name, link and
 * resource name. Type decisions work on what BareContentType returns, not on the raw content type.
 * Two pairs must stay in step: PartLink writes the scheme that PartIdOfLink checks, and
 * ThumbnailResourceName writes the prefix that IsThumbnailName looks for.
 */
#include "manager/ui/attachment_rules.h"

#include <algorithm>
#include <array>

namespace parvox::ui {
namespace {

// Must stay lower case: QUrl gives a parsed scheme back in lower case, and PartIdOfLink compares
// exactly.
constexpr std::string_view kLinkScheme = "part";
constexpr const char* kThumbnailPrefix = "thumbnail:";

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

QSize ThumbnailSize(QSize original, int longSide) {
    if (!original.isValid() || original.isEmpty() || longSide <= 0) return {};
    const int w = original.width(), h = original.height();
    if (std::max(w, h) <= longSide) return original;
    // Rounded, in 64 bits: a picture may claim sides of billions of pixels.
    auto scaled = [longSide](int64_t side, int64_t longest) {
        // Adding half the divisor rounds to nearest: 4000 x 3000 with a long side of 240 gives
        // 722000 / 4000 = 180. For 10000 x 10 the division gives 0, which the max raises to 1.
        return static_cast<int>(std::max<int64_t>(1, (side * longSide + longest / 2) / longest));
    };
    return w >= h ? QSize(longSide, scaled(h, w)) : QSize(scaled(w, h), longSide);
}

bool ShowsInline(const MmsPart& part) {
    static constexpr std::array<std::string_view, 8> kDecoded = {
        "image/jpeg", "image/jpg", "image/pjpeg", "image/png",
        "image/gif",  "image/bmp", "image/x-ms-bmp", "image/webp"};
    // Matched exactly against the list, so an image type outside it, such as image/tiff, shows as
    // a line although KindOfAttachment calls it a Picture.
    const std::string type = BareContentType(part.contentType);
    return !part.unreadable && part.size > 0 && part.size <= kMaxInlinePictureBytes &&
           std::find(kDecoded.begin(), kDecoded.end(), type) != kDecoded.end();
}

AttachmentKind KindOfAttachment(std::string_view contentType) {
    const std::string type = BareContentType(contentType);
    if (StartsWith(type, "image/")) return AttachmentKind::Picture;
    if (StartsWith(type, "video/")) return AttachmentKind::Video;
    if (StartsWith(type, "audio/") || type == "application/ogg") return AttachmentKind::Audio;
    // The contact and calendar types must be tested before the general "text/" case below, which
    // would otherwise make them Documents.
    if (type == "text/x-vcard" || type == "text/vcard" || type == "text/directory")
        return AttachmentKind::Contact;
    if (type == "text/x-vcalendar" || type == "text/calendar") return AttachmentKind::Calendar;
    if (StartsWith(type, "text/") || type == "application/pdf" || type == "application/rtf" ||
        type == "application/msword" || StartsWith(type, "application/vnd.oasis.opendocument") ||
        StartsWith(type, "application/vnd.openxmlformats") ||
        StartsWith(type, "application/vnd.ms-"))
        return AttachmentKind::Document;
    return AttachmentKind::Other;
}

QString ShownPartName(const MmsPart& part) {
    QString name = QString::fromUtf8(MmsPartName(part));
    // Replaces unit for unit, so the length stays the same. The line and paragraph separators have
    // categories of their own, not Other_Control, and are named because they too would break the
    // single line.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    if (name.size() <= kMaxShownNameChars) return name;
    // The end keeps the extension; a surrogate pair is never cut in two.
    qsizetype head = kMaxShownNameChars / 2 - 1;
    qsizetype tail = name.size() - (kMaxShownNameChars - head - 1);
    if (name[head - 1].isHighSurrogate()) --head;
    if (name[tail].isLowSurrogate()) ++tail;
    return name.left(head) + QChar(0x2026) + name.mid(tail);
}

QString PartLineText(const MmsPart& part) {
    const QString size = part.unreadable ? QStringLiteral("unreadable")
                                         : QString::fromStdString(AttachmentSizeText(part.size));
    return ShownPartName(part) + QStringLiteral("  ") +
           QString::fromUtf8(BareContentType(part.contentType)) + QStringLiteral("  ") + size;
}

QUrl PartLink(int64_t partId) {
    QUrl link;
    link.setScheme(QString::fromLatin1(kLinkScheme.data(), kLinkScheme.size()));
    link.setPath(QString::number(partId));
    return link;
}

std::optional<int64_t> PartIdOfLink(const QUrl& link) {
    if (link.scheme() != QLatin1String(kLinkScheme.data(), kLinkScheme.size())) return std::nullopt;
    bool ok = false;
    const qlonglong id = link.path().toLongLong(&ok);
    // A missing or non-numeric path fails the conversion, and a negative number is refused as
    // well.
    if (!ok || id < 0) return std::nullopt;
    return id;
}

QString ThumbnailResourceName(const MmsPart& part) {
    // A part without a digest (none is stored so) is known by its key alone.
    const QString prefix = QString::fromLatin1(kThumbnailPrefix);
    // Gives for example "thumbnail:part-12"; the shared prefix lets IsThumbnailName recognise this
    // form too.
    if (part.digest.empty()) return prefix + QStringLiteral("part-") + QString::number(part.partId);
    return prefix + QString::fromStdString(part.digest);
}

bool IsThumbnailName(const QString& name) {
    return name.startsWith(QLatin1String(kThumbnailPrefix));
}

QString ClipCountText(size_t attachments) {
    return QStringLiteral("(%1) ").arg(attachments);
}

}  // namespace parvox::ui
