// Image lists of the picture buttons and LoadScaledImageList, which stretches a bitmap strip
// written for one resolution to the screen's logical DPI.
#pragma once

#include "mobile/ui/scaling.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace parvox::mobile {

// A strip of equally sized images drawn by index.
class ImageList {
public:
    ImageList(QImage strip, QSize imageSize);
    QSize ImageSize() const { return size_; }
    int Count() const;
    QImage Image(int index) const;
    // Draws image `index` with its top-left corner at `at`; false when there is no such image.
    bool Draw(QPainter& painter, int index, QPoint at) const;

private:
    QImage strip_;
    QSize size_;
};

enum class ImageType { Bitmap, Icon };

struct BitmapHeader {
    int width = 0;
    int height = 0;
    int32_t ppmX = 0;  // pixels per metre
    int32_t ppmY = 0;
};

// The size and resolution fields of a BMP file's header; none when it is no BMP.
std::optional<BitmapHeader> ReadBitmapHeader(const QByteArray& bmp);

// Pixels per metre to dots per inch, anything below 3780 ppm counting as 96 dpi.
int PpmToDpi(int32_t ppm);

struct ImageListScaling {
    bool plain = true;        // the display's horizontal DPI is the bitmap's: no stretching
    int imageWidth = 0;       // of each stretched image
    int imageHeight = 0;
    int count = 0;            // images in the strip
    bool wholeStrip = false;  // stretch the strip at once (whole multiple) or image by image
};

// How a strip of images `imageWidth` wide is stretched for a display of `display` DPI.
ImageListScaling PlanImageListScaling(int imageWidth, const BitmapHeader& header, Dpi display);

// The bytes of bitmap resource `id`; empty when there is none.
QByteArray LoadBitmapResource(int id);

// The image list of bitmap resource `bitmapId`, stretched for the screen's logical DPI; none
// when the bitmap cannot be had. `grow` and `loadFlags` are accepted for the platform's
// signature and change nothing here; `mask` makes that colour transparent.
std::unique_ptr<ImageList> LoadScaledImageList(int bitmapId, int imageWidth, int grow,
                                               std::optional<QRgb> mask, ImageType type,
                                               int loadFlags);
// The same from a BMP file's bytes and an explicit display DPI.
std::unique_ptr<ImageList> LoadScaledImageList(const QByteArray& bmp, int imageWidth,
                                               std::optional<QRgb> mask, ImageType type,
                                               Dpi display);

}  // namespace parvox::mobile
