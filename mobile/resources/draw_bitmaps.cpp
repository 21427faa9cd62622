// Draws the phone program's bitmaps and icon and writes them as BMP files into a folder:
//   parvox_draw_bitmaps mobile/resources/bitmaps
// Button strips hold two images side by side (normal, pressed: the same picture with a thin
// frame in its accent colour), 32 bits per pixel, 2834 pixels per metre, bottom-up rows.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int32_t kPixelsPerMetre = 2834;

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteBmp(const QImage& image, const std::string& path) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const uint32_t pixelBytes = static_cast<uint32_t>(img.width() * img.height() * 4);
    std::string out;
    out += "BM";
    PutU32(out, 14 + 40 + pixelBytes);
    PutU32(out, 0);
    PutU32(out, 14 + 40);
    PutU32(out, 40);  // BITMAPINFOHEADER
    PutU32(out, static_cast<uint32_t>(img.width()));
    PutU32(out, static_cast<uint32_t>(img.height()));  // positive: bottom-up
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);  // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            out.push_back(static_cast<char>(qBlue(row[x])));
            out.push_back(static_cast<char>(qGreen(row[x])));
            out.push_back(static_cast<char>(qRed(row[x])));
            out.push_back(static_cast<char>(qAlpha(row[x])));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

enum class Picture { Backup, Restore, Exit };

const QColor kBackupAccent(0xF0, 0x4A, 0x1E);   // orange-red
const QColor kRestoreAccent(0x00, 0x89, 0x7B);  // teal
const QColor kExitRed(0xD3, 0x20, 0x20);
const QColor kExitOrange(0xFF, 0x9A, 0x1F);

QColor Accent(Picture p) {
    switch (p) {
        case Picture::Backup: return kBackupAccent;
        case Picture::Restore: return kRestoreAccent;
        case Picture::Exit: return kExitRed;
    }
    return Qt::black;
}

// One picture drawn on a 64-unit square; the painter is scaled to the image size.
void DrawEnvelopeWithArrow(QPainter& p, const QColor& accent, bool pointLeft) {
    // The envelope: a white letter with a grey outline and its flap, in the lower part.
    const QRectF body(10, 28, 44, 28);
    p.setPen(QPen(QColor(0x6E, 0x76, 0x80), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawRoundedRect(body, 2, 2);
    QPolygonF flap;
    flap << QPointF(body.left() + 1, body.top() + 1) << QPointF(body.center().x(), body.top() + 15)
         << QPointF(body.right() - 1, body.top() + 1);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(flap);
    // The arrow above it.
    QPolygonF arrow;
    if (pointLeft)
        arrow << QPointF(8, 15) << QPointF(22, 5) << QPointF(22, 11) << QPointF(52, 11)
              << QPointF(52, 19) << QPointF(22, 19) << QPointF(22, 25);
    else
        arrow << QPointF(56, 15) << QPointF(42, 5) << QPointF(42, 11) << QPointF(12, 11)
              << QPointF(12, 19) << QPointF(42, 19) << QPointF(42, 25);
    p.setPen(QPen(accent.darker(120), 1.0));
    p.setBrush(accent);
    p.drawPolygon(arrow);
}

void DrawCross(QPainter& p) {
    QPainterPath cross;
    cross.moveTo(16, 16);
    cross.lineTo(48, 48);
    cross.moveTo(48, 16);
    cross.lineTo(16, 48);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kExitRed, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(kExitOrange, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
}

void DrawPicture(QPainter& p, Picture picture) {
    switch (picture) {
        case Picture::Backup: DrawEnvelopeWithArrow(p, kBackupAccent, true); break;
        case Picture::Restore: DrawEnvelopeWithArrow(p, kRestoreAccent, false); break;
        case Picture::Exit: DrawCross(p); break;
    }
}

QImage DrawStrip(Picture picture, int side) {
    QImage strip(2 * side, side, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        p.save();
        p.translate(i * side, 0);
        p.scale(side / 64.0, side / 64.0);
        DrawPicture(p, picture);
        p.restore();
        if (i == 1) {  // pressed: a thin frame in the accent colour inside the cell
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(Accent(picture), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(side + 1, 1, side - 2, side - 2));
            p.setRenderHint(QPainter::Antialiasing);
        }
    }
    return strip;
}

QImage DrawIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(0.5, 0.5);
    DrawEnvelopeWithArrow(p, kRestoreAccent, false);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_draw_bitmaps FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Strip {
        int id;
        Picture picture;
        int side;
    };
    const Strip strips[] = {{145, Picture::Backup, 64},  {133, Picture::Restore, 64},
                            {147, Picture::Exit, 64},    {146, Picture::Backup, 72},
                            {144, Picture::Restore, 72}, {148, Picture::Exit, 72}};
    bool ok = true;
    for (const Strip& s : strips)
        ok &= WriteBmp(DrawStrip(s.picture, s.side), dir + "/" + std::to_string(s.id) + ".bmp");
    QImage line(543, 1, QImage::Format_ARGB32);
    line.fill(QColor(0xA0, 0xA0, 0xA0));
    ok &= WriteBmp(line, dir + "/150.bmp");
    ok &= WriteBmp(DrawIcon(), dir + "/icon128.bmp");
    if (!ok) std::fprintf(stderr, "parvox_draw_bitmaps: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
