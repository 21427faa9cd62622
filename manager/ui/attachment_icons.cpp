/*
 * Paints the attachment icons, the paper clip and the picture placeholder with QPainter, so no
 * image files are needed. The small drawing functions work in grid units and set their own pen and
 * brush before drawing; Render gives them a transparent image and a painter scaled from the grid
 * to pixels. AttachmentIconImage picks the drawing function by kind, while PicturePlaceholder sets
 * up its own painter and reuses PictureSign in the middle of a larger box.
 */
#include "manager/ui/attachment_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace parvox::ui {
namespace {

// Each picture is drawn on a 16-unit grid; the painter scales it to the pixels asked for.
constexpr double kGrid = 16.0;

// The outline leaves out the top right corner, from (10, 1.5) to (13, 4.5), and the two lines at
// the end close that triangle into a folded corner. DocumentSign and OtherSign both build on this
// shape.
void Sheet(QPainter& p, const QColor& fill) {
    p.setPen(QPen(QColor(90, 90, 100), 0.8));
    p.setBrush(fill);
    QPainterPath sheet;
    sheet.moveTo(3, 1.5);
    sheet.lineTo(10, 1.5);
    sheet.lineTo(13, 4.5);
    sheet.lineTo(13, 14.5);
    sheet.lineTo(3, 14.5);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
}

void PictureSign(QPainter& p) {
    p.setPen(QPen(QColor(60, 90, 140), 0.8));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(1.5, 3, 13, 10));
    // Without this the frame's pen would also outline the disc and the hills.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 60));
    p.drawEllipse(QPointF(5, 6), 1.4, 1.4);
    p.setBrush(QColor(70, 140, 80));
    p.drawPolygon(QPolygonF({QPointF(2, 12.5), QPointF(7, 7.5), QPointF(10, 10.5),
                             QPointF(11.5, 9), QPointF(14, 12.5)}));
}

void Film(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 50), 0.8));
    p.setBrush(QColor(70, 70, 85));
    p.drawRect(QRectF(1.5, 3, 13, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Five holes, at x = 2.5, 5, 7.5, 10 and 12.5; the last ends at 13.7, inside the frame's right
    // edge at 14.5.
    for (double x = 2.5; x < 14; x += 2.5) {
        p.drawRect(QRectF(x, 3.7, 1.2, 1.2));
        p.drawRect(QRectF(x, 11.1, 1.2, 1.2));
    }
    p.setBrush(QColor(250, 200, 80));
    p.drawPolygon(QPolygonF({QPointF(6.5, 6), QPointF(10.5, 8), QPointF(6.5, 10)}));
}

void Note(QPainter& p) {
    p.setPen(QPen(QColor(120, 50, 150), 1.4));
    p.setBrush(QColor(120, 50, 150));
    p.drawLine(QPointF(6, 12), QPointF(6, 3));
    p.drawLine(QPointF(6, 3), QPointF(12, 2));
    p.drawLine(QPointF(12, 2), QPointF(12, 11));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(4.6, 12.3), 2, 1.6);
    p.drawEllipse(QPointF(10.6, 11.3), 2, 1.6);
}

void Card(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 100), 0.8));
    p.setBrush(QColor(250, 245, 230));
    p.drawRoundedRect(QRectF(1.5, 3, 13, 10), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 110, 170));
    p.drawEllipse(QPointF(5, 6.5), 1.7, 1.7);
    QPainterPath body;
    body.moveTo(2.5, 11.5);
    body.cubicTo(2.5, 8.5, 7.5, 8.5, 7.5, 11.5);
    // Closes the curve with a flat base along y = 11.5, which makes the shoulders under the head.
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(QColor(120, 120, 130), 0.8));
    p.drawLine(QPointF(9, 6), QPointF(13, 6));
    p.drawLine(QPointF(9, 8.5), QPointF(13, 8.5));
    p.drawLine(QPointF(9, 11), QPointF(12, 11));
}

void Calendar(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 100), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 3, 12, 11));
    p.setBrush(QColor(200, 60, 50));
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 130));
    // Three rows (7.5, 10, 12.5) of four columns (3.5, 6.5, 9.5, 12.5), starting below the red
    // band, which ends at y = 6.
    for (double y = 7.5; y < 13; y += 2.5)
        for (double x = 3.5; x < 13; x += 3) p.drawRect(QRectF(x, y, 1.6, 1.4));
}

void DocumentSign(QPainter& p) {
    Sheet(p, Qt::white);
    p.setPen(QPen(QColor(120, 120, 140), 0.8));
    // Four lines, at y = 7, 9, 11 and 13, all below the folded corner.
    for (double y = 7; y < 14; y += 2) p.drawLine(QPointF(5, y), QPointF(11, y));
}

void OtherSign(QPainter& p) { Sheet(p, QColor(235, 235, 240)); }

void Clip(QPainter& p) {
    p.setPen(QPen(QColor(80, 80, 95), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    clip.moveTo(10.5, 5);
    clip.lineTo(10.5, 11.5);
    // A sweep of -180 runs clockwise: this arc goes from (10.5, 11.5) round the bottom to (6.5,
    // 11.5). arcTo joins the current point to the arc's start, so the wire stays one unbroken
    // stroke.
    clip.arcTo(QRectF(6.5, 9.5, 4, 4), 0, -180);
    clip.lineTo(6.5, 3.5);
    clip.arcTo(QRectF(6.5, 1.5, 6, 4), 180, -180);
    clip.lineTo(12.5, 12);
    clip.arcTo(QRectF(4.5, 8, 8, 7), 0, -180);
    clip.lineTo(4.5, 5);
    p.drawPath(clip);
}

QImage Render(int pixels, void (*draw)(QPainter&)) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 32 pixels the factor is 2, so a grid point (8, 8) lands on (16, 16); pen widths grow with
    // it.
    p.scale(pixels / kGrid, pixels / kGrid);
    draw(p);
    return image;
}

}  // namespace

QImage AttachmentIconImage(AttachmentKind kind, int pixels) {
    switch (kind) {
        case AttachmentKind::Picture: return Render(pixels, PictureSign);
        case AttachmentKind::Video: return Render(pixels, Film);
        case AttachmentKind::Audio: return Render(pixels, Note);
        case AttachmentKind::Contact: return Render(pixels, Card);
        case AttachmentKind::Calendar: return Render(pixels, Calendar);
        case AttachmentKind::Document: return Render(pixels, DocumentSign);
        // Falls out to the plain sheet below, which also serves a value outside the listed kinds.
        case AttachmentKind::Other: break;
    }
    return Render(pixels, OtherSign);
}

QImage PaperClipImage(int pixels) { return Render(pixels, Clip); }

QIcon PaperClipIcon() {
    // Built at the first call and shared afterwards. QPixmap needs the GUI application to exist,
    // so the first call must not come before it.
    static const QIcon icon = [] {
        QIcon made;
        for (int scale : {1, 2, 3}) {
            QPixmap pm = QPixmap::fromImage(PaperClipImage(kAttachmentIconSize * scale));
            // Marks the 48-pixel pixmap of scale 3 as 16 logical pixels wide; without it the
            // larger pixmaps would count as larger icons.
            pm.setDevicePixelRatio(scale);
            made.addPixmap(pm);
        }
        return made;
    }();
    return icon;
}

QImage PicturePlaceholder(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 242));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(205, 208, 215), 1));
    // The half-pixel inset puts the one-pixel pen exactly on the outermost pixels instead of
    // straddling the image's edge.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    const int sign = std::min({32, size.width(), size.height()});
    // Moved before scaling, so the offsets count in pixels: a 240 x 180 box with a 32-pixel sign
    // moves by (104, 74).
    p.translate((size.width() - sign) / 2.0, (size.height() - sign) / 2.0);
    p.scale(sign / kGrid, sign / kGrid);
    p.setOpacity(0.45);
    PictureSign(p);
    return image;
}

}  // namespace parvox::ui
