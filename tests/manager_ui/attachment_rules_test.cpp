// The rules by which the pages show an MMS's parts, tested without a window: thumbnail sizes,
// which parts show as pictures, the lines and icons of the others, the links, the list's count;
// and the thumbnails themselves, decoded and cached.
#include "manager/ui/attachment_icons.h"
#include "manager/ui/attachment_rules.h"
#include "manager/ui/thumbnail_cache.h"
#include "manager/ui/thumbnail_loader.h"
#include "tests/support/test_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace parvox::ui {
namespace {

MmsPart Part(std::string type, std::string name, uint64_t size, bool unreadable = false) {
    MmsPart p;
    p.partId = 7;
    p.seq = 1;
    p.contentType = std::move(type);
    p.name = std::move(name);
    p.size = size;
    p.unreadable = unreadable;
    return p;
}

TEST(AttachmentRules, ThumbnailSizeKeepsTheShapeAndNeverEnlarges) {
    const struct {
        QSize original;
        QSize thumbnail;
    } cases[] = {
        {{1600, 1200}, {240, 180}},
        {{1200, 1600}, {180, 240}},
        {{4000, 1000}, {240, 60}},
        {{240, 240}, {240, 240}},
        {{100, 50}, {100, 50}},      // smaller pictures keep their size
        {{5000, 3}, {240, 1}},       // never below a pixel
        {{1000000000, 1000000000}, {240, 240}},  // sides that overflow 32 bits when multiplied
        {{241, 100}, {240, 100}},    // rounded, not cut
        {{0, 100}, {}},
        {{-1, -1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailSize(c.original), c.thumbnail)
            << c.original.width() << "x" << c.original.height();
    EXPECT_EQ(ThumbnailSize({1600, 1200}, 100), QSize(100, 75));
}

TEST(AttachmentRules, OnlyReadablePicturesOfKnownTypesShowInline) {
    const struct {
        MmsPart part;
        bool inline_;
    } cases[] = {
        {Part("image/jpeg", "a.jpg", 1000), true},
        {Part("IMAGE/JPEG; name=a.jpg", "a.jpg", 1000), true},  // type without case, parameters
        {Part("image/jpg", "a.jpg", 1000), true},
        {Part("image/png", "a.png", 1000), true},
        {Part("image/gif", "a.gif", 1000), true},
        {Part("image/webp", "a.webp", 1000), true},
        {Part("image/heic", "a.heic", 1000), false},  // not decoded here: a line
        {Part("image/svg+xml", "a.svg", 1000), false},
        {Part("video/mp4", "a.mp4", 1000), false},
        {Part("image/jpeg", "a.jpg", 0), false},  // empty
        {Part("image/jpeg", "a.jpg", 0, true), false},  // unreadable
        {Part("image/jpeg", "a.jpg", kMaxInlinePictureBytes), true},
        {Part("image/jpeg", "a.jpg", kMaxInlinePictureBytes + 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowsInline(c.part), c.inline_) << c.part.contentType;
}

TEST(AttachmentRules, KindsForIcons) {
    const std::pair<const char*, AttachmentKind> cases[] = {
        {"image/png", AttachmentKind::Picture},
        {"image/heic", AttachmentKind::Picture},
        {"video/3gpp", AttachmentKind::Video},
        {"audio/amr", AttachmentKind::Audio},
        {"application/ogg", AttachmentKind::Audio},
        {"text/x-vCard", AttachmentKind::Contact},
        {"text/vcard; charset=utf-8", AttachmentKind::Contact},
        {"text/x-vcalendar", AttachmentKind::Calendar},
        {"application/pdf", AttachmentKind::Document},
        {"text/html", AttachmentKind::Document},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         AttachmentKind::Document},
        {"application/octet-stream", AttachmentKind::Other},
        {"", AttachmentKind::Other},
    };
    for (const auto& [type, kind] : cases) EXPECT_EQ(KindOfAttachment(type), kind) << type;
    // Each kind has a picture of its own.
    QList<QImage> seen;
    for (AttachmentKind k : {AttachmentKind::Picture, AttachmentKind::Video, AttachmentKind::Audio,
                             AttachmentKind::Contact, AttachmentKind::Calendar,
                             AttachmentKind::Document, AttachmentKind::Other}) {
        const QImage icon = AttachmentIconImage(k);
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_FALSE(seen.contains(icon)) << static_cast<int>(k);
        seen << icon;
    }
}

TEST(AttachmentRules, PartLinesSayNameTypeAndSize) {
    EXPECT_EQ(PartLineText(Part("text/x-vCard", "Lena Weber.vcf", 120)),
              "Lena Weber.vcf  text/x-vcard  120 bytes");
    EXPECT_EQ(PartLineText(Part("audio/amr", "voice.amr", 186368)),
              "voice.amr  audio/amr  182 KB");
    EXPECT_EQ(PartLineText(Part("image/jpeg", "broken.jpg", 0, true)),
              "broken.jpg  image/jpeg  unreadable");
    // Without a name: the part's number, as everywhere.
    EXPECT_EQ(PartLineText(Part("application/pdf", "", 10)), "part 1  application/pdf  10 bytes");
    // Control characters and line breaks never reach the page.
    EXPECT_EQ(ShownPartName(Part("x/y", "a\tb\x1b[31mc\xe2\x80\xa8" "d", 1)),
              QString::fromUtf8("a\xef\xbf\xbd" "b\xef\xbf\xbd[31mc\xef\xbf\xbd" "d"));
    // A long name keeps its start and its extension.
    const QString shown = ShownPartName(Part("x/y", std::string(300, 'n') + ".jpeg", 1));
    EXPECT_EQ(shown.size(), kMaxShownNameChars);
    EXPECT_TRUE(shown.startsWith("nnnn"));
    EXPECT_TRUE(shown.endsWith("nnnn.jpeg")) << shown.toStdString();
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    // Emoji are never cut in two.
    std::string emoji;
    for (int i = 0; i < 100; ++i) emoji += "\xf0\x9f\x98\x80";
    const QString cut = ShownPartName(Part("x/y", emoji, 1));
    for (qsizetype i = 0; i < cut.size(); ++i) {
        ASSERT_FALSE(cut[i].isLowSurrogate()) << i;
        if (cut[i].isHighSurrogate()) {
            ASSERT_TRUE(i + 1 < cut.size() && cut[i + 1].isLowSurrogate()) << i;
            ++i;
        }
    }
}

TEST(AttachmentRules, LinksNamesAndTheListsCount) {
    EXPECT_EQ(PartLink(42).toString(), "part:42");
    EXPECT_EQ(PartIdOfLink(PartLink(42)), 42);
    for (const char* other : {"http://x/42", "part:x", "part:-1", "file:///etc/passwd", ""})
        EXPECT_FALSE(PartIdOfLink(QUrl(QString::fromLatin1(other)))) << other;
    MmsPart a = Part("image/png", "a.png", 3), b = a;
    a.digest = b.digest = std::string(64, 'a');
    b.partId = 8;
    EXPECT_EQ(ThumbnailResourceName(a), ThumbnailResourceName(b));  // the same bytes
    EXPECT_TRUE(IsThumbnailName(ThumbnailResourceName(a)));
    EXPECT_FALSE(IsThumbnailName("attachment-icon:0"));
    b.digest = std::string(64, 'b');
    EXPECT_NE(ThumbnailResourceName(a), ThumbnailResourceName(b));
    a.digest.clear();
    b.digest.clear();
    EXPECT_NE(ThumbnailResourceName(a), ThumbnailResourceName(b));  // no digest: by key
    EXPECT_EQ(ClipCountText(2), "(2) ");
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The JPEG with an Exif segment after its start that holds only an orientation tag (TIFF
// 6.0, Exif 2.3: tag 0x0112, SHORT).
QByteArray WithOrientation(const std::string& jpeg, int orientation) {
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) +
                             char(orientation) + std::string("\0\0", 2) +
                             std::string("\0\0\0\0", 4);
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const size_t length = exif.size() + 2;
    const std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) +
                                char(length & 0xff) + exif;
    return QByteArray::fromStdString(jpeg.substr(0, 2) + segment + jpeg.substr(2));
}

TEST(Thumbnails, DecodedSmallAndUpright) {
    const std::string jpeg = test::JpegBytes(1600, 1200, 1);
    const QImage t = DecodeThumbnail(QByteArray::fromStdString(jpeg), kThumbnailLongSide);
    EXPECT_EQ(t.size(), QSize(240, 180));
    // PNG says its size up front too; a picture smaller than a thumbnail stays as it is.
    QImage tall(300, 900, QImage::Format_RGB32);
    tall.fill(Qt::red);
    EXPECT_EQ(DecodeThumbnail(Encoded(tall, "PNG"), 240).size(), QSize(80, 240));
    QImage small(30, 20, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    const QImage s = DecodeThumbnail(Encoded(small, "PNG"), 240);
    EXPECT_EQ(s.size(), QSize(30, 20));
    EXPECT_TRUE(s.hasAlphaChannel());
    // A JPEG whose orientation tag says the camera was held on its side is turned upright.
    EXPECT_EQ(DecodeThumbnail(WithOrientation(jpeg, 6), 240).size(), QSize(180, 240));
    EXPECT_EQ(DecodeThumbnail(WithOrientation(jpeg, 1), 240).size(), QSize(240, 180));
}

TEST(Thumbnails, WhatIsNoPictureGivesNone) {
    EXPECT_TRUE(DecodeThumbnail(QByteArray("this is not a picture"), 240).isNull());
    EXPECT_TRUE(DecodeThumbnail(QByteArray(), 240).isNull());
    // A JPEG cut short after its header.
    const std::string jpeg = test::JpegBytes(640, 480, 2);
    EXPECT_TRUE(DecodeThumbnail(QByteArray::fromStdString(jpeg.substr(0, 200)), 240).isNull());
    // A PNG that claims 100,000 x 100,000 pixels is refused, not decoded.
    QImage one(1, 1, QImage::Format_RGB32);
    QByteArray png = Encoded(one, "PNG");
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char(v >> (24 - 8 * i) & 0xFF);
    };
    put32(16, 100000);  // IHDR width and height (its CRC no longer fits either)
    put32(20, 100000);
    EXPECT_TRUE(DecodeThumbnail(png, 240).isNull());
}

TEST(Thumbnails, TheCacheKeepsFailuresAndDropsTheOldestPastItsBytes) {
    ThumbnailCache cache(2 * 240 * 180 * 4 + 1000);  // two pictures
    QPixmap picture(240, 180);
    picture.fill(Qt::blue);
    EXPECT_FALSE(cache.Find("a"));
    cache.Insert("a", picture);
    cache.Insert("broken", QPixmap());
    ASSERT_TRUE(cache.Find("a"));
    EXPECT_EQ(cache.Find("a")->size(), QSize(240, 180));
    ASSERT_TRUE(cache.Find("broken"));
    EXPECT_TRUE(cache.Find("broken")->isNull());
    cache.Insert("b", picture);
    cache.Insert("c", picture);  // over the bound: the least recently used goes
    EXPECT_TRUE(cache.Find("c"));
    EXPECT_TRUE(cache.Find("b"));
    EXPECT_FALSE(cache.Find("a"));
}

}  // namespace
}  // namespace parvox::ui
