// The shipped bitmaps and LoadScaledImageList: resolution from the header, plain loading at the
// bitmap's own DPI, whole-strip stretching at whole multiples and image-by-image otherwise.
#include "mobile/resources/resource.h"
#include "mobile/ui/image_list.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace parvox::mobile {
namespace {

// A 32-bit BI_RGB BMP assembled field by field; `pixel(x, y)` gives each pixel top-down.
template <typename Pixel>
QByteArray MakeBmp(int width, int height, int32_t ppm, Pixel pixel) {
    std::string out;
    auto u16 = [&](uint16_t v) { out.append({char(v & 0xff), char(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    const uint32_t pixels = uint32_t(width * height * 4);
    out += "BM";
    u32(54 + pixels), u32(0), u32(54);
    u32(40), u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(32), u32(0), u32(pixels);
    u32(uint32_t(ppm)), u32(uint32_t(ppm)), u32(0), u32(0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixel(x, y);
            out.append({char(qBlue(c)), char(qGreen(c)), char(qRed(c)), char(0xff)});
        }
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Two 8x8 images: image 0 red with a blue right column, image 1 green with a blue left column,
// so any bleeding of one image into the other's cell shows.
QRgb TwoImages(int x, int) {
    if (x == 7 || x == 8) return qRgb(0, 0, 255);
    return x < 8 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
}

TEST(Bitmaps, ShippedStripsAre96DpiImagesOfTwoPictures) {
    const struct {
        int id, width, height;
    } strips[] = {{IDB_BACKUP, 128, 64},      {IDB_RESTORE, 128, 64},     {IDB_EXIT, 128, 64},
                  {IDB_BACKUP_BIG, 144, 72},  {IDB_RESTORE_BIG, 144, 72}, {IDB_EXIT_BIG, 144, 72},
                  {IDB_LINE, 543, 1}};
    for (const auto& s : strips) {
        const QByteArray bmp = LoadBitmapResource(s.id);
        const auto header = ReadBitmapHeader(bmp);
        ASSERT_TRUE(header) << s.id;
        EXPECT_EQ(header->width, s.width) << s.id;
        EXPECT_EQ(header->height, s.height) << s.id;
        EXPECT_EQ(header->ppmX, 2834) << s.id;
        EXPECT_EQ(header->ppmY, 2834) << s.id;
        EXPECT_EQ(uint8_t(bmp[28]), 32) << s.id;  // bits per pixel
    }
    // The pressed image differs from the normal one only by its frame: the centres agree.
    const auto list = LoadScaledImageList(LoadBitmapResource(IDB_BACKUP), 64, std::nullopt,
                                          ImageType::Bitmap, {96, 96});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Image(0).pixel(32, 40), list->Image(1).pixel(32, 40));
    EXPECT_NE(list->Image(0).pixel(1, 1), list->Image(1).pixel(1, 1));
    // The separator is a grey rule.
    const QImage line = QImage::fromData(LoadBitmapResource(IDB_LINE), "BMP");
    const QColor grey = line.pixelColor(100, 0);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_GT(grey.red(), 64);
    EXPECT_LT(grey.red(), 224);
}

TEST(LoadScaledImageList, ResolutionBelow3780PpmCountsAs96Dpi) {
    EXPECT_EQ(PpmToDpi(0), 96);
    EXPECT_EQ(PpmToDpi(2834), 96);
    EXPECT_EQ(PpmToDpi(3780), 96);
    EXPECT_EQ(PpmToDpi(7559), 192);
    const QByteArray bmp = MakeBmp(16, 8, 0, TwoImages);
    const auto plain = LoadScaledImageList(bmp, 8, std::nullopt, ImageType::Bitmap, {96, 96});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ImageSize(), QSize(8, 8));
    EXPECT_EQ(plain->Count(), 2);
}

TEST(LoadScaledImageList, WholeMultipleStretchesTheWholeStrip) {
    const QByteArray bmp = MakeBmp(16, 8, 0, TwoImages);
    const auto plan = PlanImageListScaling(8, *ReadBitmapHeader(bmp), {192, 192});
    EXPECT_FALSE(plan.plain);
    EXPECT_TRUE(plan.wholeStrip);
    const auto list = LoadScaledImageList(bmp, 8, std::nullopt, ImageType::Bitmap, {192, 192});
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ImageSize(), QSize(16, 16));
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Image(0).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(list->Image(1).pixel(15, 15), qRgb(0, 255, 0));
}

TEST(LoadScaledImageList, At131DpiEachImageIsStretchedIntoItsOwnCell) {
    const QByteArray bmp = MakeBmp(16, 8, 0, TwoImages);
    const auto plan = PlanImageListScaling(8, *ReadBitmapHeader(bmp), {131, 131});
    EXPECT_FALSE(plan.wholeStrip);
    EXPECT_EQ(plan.imageWidth, 11);  // 8 x 131 / 96 = 10.9
    EXPECT_EQ(plan.imageHeight, 11);
    const auto list = LoadScaledImageList(bmp, 8, std::nullopt, ImageType::Bitmap, {131, 131});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    // Every cell is its own image stretched alone: red up to a blue last column, then a blue
    // first column and green.
    const QImage first = list->Image(0), second = list->Image(1);
    for (int y = 0; y < 11; ++y) {
        EXPECT_EQ(first.pixel(0, y), qRgb(255, 0, 0));
        EXPECT_EQ(first.pixel(10, y), qRgb(0, 0, 255));
        EXPECT_EQ(second.pixel(0, y), qRgb(0, 0, 255));
        EXPECT_EQ(second.pixel(10, y), qRgb(0, 255, 0));
    }
    // The 64-pixel buttons on such a display.
    const auto buttons = LoadScaledImageList(LoadBitmapResource(IDB_RESTORE), 64, std::nullopt,
                                             ImageType::Bitmap, {131, 131});
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->ImageSize(), QSize(87, 87));
    EXPECT_EQ(buttons->Count(), 2);
}

TEST(LoadScaledImageList, MissingOrBrokenBitmapsGiveNoList) {
    EXPECT_EQ(LoadScaledImageList(QByteArray("BMnonsense"), 8, std::nullopt, ImageType::Bitmap,
                                  {192, 192}),
              nullptr);
    EXPECT_EQ(LoadScaledImageList(9999, 64, 0, std::nullopt, ImageType::Bitmap, 0), nullptr);
}

}  // namespace
}  // namespace parvox::mobile
