/*
 * Paints the button strips and the program icon with QPainter. The drawing helpers work in 64-unit
 * coordinates and know nothing of the final size; DrawStrip and DrawIcon set up the scale before
 * calling them. The accent colours are shared between the pictures and the frame of the pressed
 * image.
 */
#include "mobile/resources/pictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace parvox::mobile::res {
namespace {

const QColor kBackupAccent(0xF0, 0x4A, 0x1E);   // orange-red
const QColor kRestoreAccent(0x00, 0x89, 0x7B);  // teal
const QColor kExitRed(0xD3, 0x20, 0x20);
const QColor kExitOrange(0xFF, 0x9A, 0x1F);

// Gives the frame colour of the pressed image. It must follow DrawPicture, which picks the colours
// of the picture itself separately.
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
    // The two arrows mirror each other about x = 32: the tip at 8 becomes 64 - 8 = 56, and the
    // shaft end at 52 becomes 12.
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
    // The same path is stroked twice, wide red first and narrow orange on top, which leaves a red
    // border of (14 - 6) / 2 = 4 units. In the other order the red would cover the orange.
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

}  // namespace

QImage DrawStrip(Picture picture, int side) {
    QImage strip(2 * side, side, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        // The saved state keeps the second cell from inheriting the first one's offset and scale.
        // Translating before scaling keeps the offset in pixels: at side 72 the second cell starts
        // at x = 72 and is drawn at a scale of 72 / 64 = 1.125.
        p.save();
        p.translate(i * side, 0);
        p.scale(side / 64.0, side / 64.0);
        DrawPicture(p, picture);
        p.restore();
        if (i == 1) {  // pressed: a thin frame in the accent colour inside the cell
            // The transform has been restored by now, so the frame is in strip pixels and its pen
            // is 2 pixels wide at either button size. Antialiasing is off to keep the edges sharp.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(Accent(picture), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(side + 1, 1, side - 2, side - 2));
            p.setRenderHint(QPainter::Antialiasing);
        }
    }
    return strip;
}

QImage DrawIcon(int pixels) {
    QImage icon(pixels, pixels, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / 64.0, pixels / 64.0);
    DrawEnvelopeWithArrow(p, kRestoreAccent, false);
    return icon;
}

}  // namespace parvox::mobile::res
