/*
 * Turns a BMP strip of equally wide images into an image list sized for a display's DPI. The
 * loader taking a resource id fetches the bytes, adds the current logical DPI and hands both to
 * the loader taking bytes, which decodes the strip, reads size and resolution from the raw header
 * and asks PlanImageListScaling what to do. A strip whose horizontal DPI already fits keeps its
 * pixels; otherwise it is stretched whole or image by image. The mask colour is made transparent
 * last, on the final pixels. Failure at any stage gives a null list.
 */
#include "mobile/ui/image_list.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace parvox::mobile {

namespace {

// Assembles a little-endian value starting from its highest byte, at + 3. The cast to uint8_t
// keeps a byte of 0x80 or more from being sign-extended over the others. The caller must make sure
// that at + 3 lies inside the array. Bytes 12 0B 00 00 (hex) give 0x0B12 = 2834.
int32_t ReadI32(const QByteArray& bytes, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(v);
}

QImage WithMask(QImage image, std::optional<QRgb> mask) {
    if (!mask) return image;
    // Rows are read below as 32-bit QRgb values and need an alpha channel, which a decoded BMP may
    // lack.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (*mask & 0xFFFFFF)) row[x] = 0;
    }
    return image;
}

std::unique_ptr<ImageList> PlainList(const QImage& strip, int imageWidth,
                                     std::optional<QRgb> mask) {
    // Also the way out for a width of 0, which the loader passes on unstretched.
    if (strip.isNull() || imageWidth <= 0) return nullptr;
    return std::make_unique<ImageList>(WithMask(strip, mask), QSize(imageWidth, strip.height()));
}

}  // namespace

ImageList::ImageList(QImage strip, QSize imageSize) : strip_(std::move(strip)), size_(imageSize) {}

// Whole images only: a strip 100 pixels wide with images of 16 counts 6, and its last 4 pixels
// belong to no index.
int ImageList::Count() const { return size_.width() > 0 ? strip_.width() / size_.width() : 0; }

QImage ImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return {};
    return strip_.copy(index * size_.width(), 0, size_.width(), size_.height());
}

bool ImageList::Draw(QPainter& painter, int index, QPoint at) const {
    if (index < 0 || index >= Count()) return false;
    painter.drawImage(at, strip_, QRect(index * size_.width(), 0, size_.width(), size_.height()));
    return true;
}

std::optional<BitmapHeader> ReadBitmapHeader(const QByteArray& bmp) {
    // BITMAPFILEHEADER (14 bytes), then an info header of at least 40 bytes.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || ReadI32(bmp, 14) < 40) return std::nullopt;
    BitmapHeader h;
    h.width = ReadI32(bmp, 18);
    // A negative height in a BMP means rows stored top to bottom; only the size matters here.
    h.height = std::abs(ReadI32(bmp, 22));
    h.ppmX = ReadI32(bmp, 38);
    h.ppmY = ReadI32(bmp, 42);
    return h;
}

// One inch is 0.0254 m, so dpi = ppm * 100 / 3937, and adding 1968, half the divisor, rounds to
// nearest. 3780 gives 379968 / 3937 = 96, and 5669 gives 568868 / 3937 = 144. A header with 0 for
// its resolution also counts as 96, so the result is never 0 and can be divided by.
int PpmToDpi(int32_t ppm) { return (std::max(ppm, int32_t{3780}) * 100 + 1968) / 3937; }

ImageListScaling PlanImageListScaling(int imageWidth, const BitmapHeader& header, Dpi display) {
    ImageListScaling plan;
    const int bitmapDpiX = PpmToDpi(header.ppmX);
    const int bitmapDpiY = PpmToDpi(header.ppmY);
    plan.count = imageWidth > 0 ? header.width / imageWidth : 0;
    // The horizontal DPI alone decides: a bitmap that differs only vertically is still left
    // unstretched.
    if (display.x == bitmapDpiX || imageWidth <= 0) {
        plan.imageWidth = imageWidth;
        plan.imageHeight = header.height;
        return plan;
    }
    plan.plain = false;
    // The width is rounded for one image, not for the strip, so all cells come out equal. An image
    // of 16 pixels going from 96 to 131 dpi is 21.83 wide and becomes 22; five of them need 110
    // pixels, where scaling the 80-pixel strip at once would give 109.
    plan.imageWidth = static_cast<int>(std::lround(double(imageWidth) * display.x / bitmapDpiX));
    plan.imageHeight =
        static_cast<int>(std::lround(double(header.height) * display.y / bitmapDpiY));
    // At a whole multiple, such as 192 over 96, each source column becomes the same number of
    // columns, so image borders stay on cell borders.
    plan.wholeStrip = display.x % bitmapDpiX == 0;
    return plan;
}

QByteArray LoadBitmapResource(int id) {
    QFile file(QStringLiteral(":/mobile/bitmaps/%1.bmp").arg(id));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::unique_ptr<ImageList> LoadScaledImageList(const QByteArray& bmp, int imageWidth,
                                               std::optional<QRgb> mask, ImageType type,
                                               Dpi display) {
    const QImage strip = QImage::fromData(bmp, "BMP");
    // Icons and a zero width skip the header and the DPI altogether.
    if (type != ImageType::Bitmap || imageWidth == 0) return PlainList(strip, imageWidth, mask);
    const std::optional<BitmapHeader> header = ReadBitmapHeader(bmp);
    if (!header || strip.isNull()) return nullptr;
    const ImageListScaling plan = PlanImageListScaling(imageWidth, *header, display);
    if (plan.plain) return PlainList(strip, imageWidth, mask);
    // The count is 0 when the strip is narrower than one image, and a tiny image can round to a
    // size of 0.
    if (plan.count <= 0 || plan.imageWidth <= 0 || plan.imageHeight <= 0) return nullptr;

    const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    QImage stretched;
    if (plan.wholeStrip) {
        // The copy cuts off a partial image at the right end, which would otherwise be squeezed
        // into the cells. Fast transformation picks existing pixels without blending, so the mask
        // colour survives exactly and can still be matched afterwards.
        stretched = source.copy(0, 0, plan.count * imageWidth, source.height())
                        .scaled(plan.count * plan.imageWidth, plan.imageHeight,
                                Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        // Each image into its own cell, so rounding never lets one image bleed into the next.
        stretched = QImage(plan.count * plan.imageWidth, plan.imageHeight, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        stretched.fill(Qt::transparent);
        QPainter painter(&stretched);
        for (int i = 0; i < plan.count; ++i) {
            const QImage cell = source.copy(i * imageWidth, 0, imageWidth, source.height())
                                    .scaled(plan.imageWidth, plan.imageHeight,
                                            Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawImage(i * plan.imageWidth, 0, cell);
        }
    }
    return std::make_unique<ImageList>(WithMask(stretched, mask),
                                       QSize(plan.imageWidth, plan.imageHeight));
}

std::unique_ptr<ImageList> LoadScaledImageList(int bitmapId, int imageWidth, int /*grow*/,
                                               std::optional<QRgb> mask, ImageType type,
                                               int /*loadFlags*/) {
    const QByteArray bmp = LoadBitmapResource(bitmapId);
    if (bmp.isEmpty()) return nullptr;
    // The DPI is read at load time; a list already built keeps its size if the logical DPI changes
    // later.
    return LoadScaledImageList(bmp, imageWidth, mask, type, LogicalDpi());
}

}  // namespace parvox::mobile
