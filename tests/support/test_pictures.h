// Pictures for the window's tests and benchmarks, drawn here and encoded by Qt: a JPEG of a
// given size whose pixels depend on a seed (so every picture is another), of about the bytes a
// phone sends when `noise` roughens it.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include <cstdint>
#include <random>
#include <string>

namespace parvox::test {

inline std::string JpegBytes(int width, int height, unsigned seed, int noise = 0, int quality = 85) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv(int(random() % 360), 160, 230));
    g.setColorAt(1, QColor::fromHsv(int(random() % 360), 200, 120));
    p.fillRect(image.rect(), g);
    p.end();
    // Grain makes the file as large as a photo's.
    if (noise > 0) {
        std::uniform_int_distribution<int> grain(-noise, noise);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int d = grain(random);
                line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255),
                               std::clamp(qGreen(line[x]) + d, 0, 255),
                               std::clamp(qBlue(line[x]) - d, 0, 255));
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes.toStdString();
}

}  // namespace parvox::test
