/*
 * Draws the program's icons with QPainter instead of loading image files. A table ties each
 * resource id to a drawing function, a size in pixels and the grid that function draws on. Find
 * looks an id up; Render scales the grid onto a transparent image and calls the function.
 * LoadIconRes renders several sizes and keeps the finished icon, while RenderIconRes draws afresh
 * on each call.
 */
#include "manager/resources/icons.h"

#include "manager/resources/resource.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace parvox::res {
namespace {

// Every picture is drawn in its own logical grid (20 units for the tree, 16 for the paging
// buttons, 64 for the application icon); the painter scales it to the pixels asked for.
void Folder(QPainter& p, bool open) {
    // The outline is one unit wide and centred on its path, so a straight edge at a half unit,
    // such as x = 2.5 covering 2 to 3, fills whole pixels at scale 1 and stays sharp under
    // antialiasing.
    p.setPen(QPen(QColor(150, 110, 20), 1.0));
    p.setBrush(QColor(236, 190, 70));
    QPainterPath back;
    back.moveTo(2.5, 4.5);
    back.lineTo(8, 4.5);
    back.lineTo(9.5, 6.5);
    back.lineTo(17.5, 6.5);
    back.lineTo(17.5, 16.5);
    back.lineTo(2.5, 16.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(open ? QColor(255, 225, 120) : QColor(248, 208, 95));
    QPainterPath front;
    if (open) {
        front.moveTo(4.5, 9.5);
        front.lineTo(19.5, 9.5);
        front.lineTo(17.5, 16.5);
        front.lineTo(2.5, 16.5);
    } else {
        front.moveTo(2.5, 8.5);
        front.lineTo(17.5, 8.5);
        front.lineTo(17.5, 16.5);
        front.lineTo(2.5, 16.5);
    }
    front.closeSubpath();
    p.drawPath(front);
    if (open) {  // a letter peeking out of the open folder
        p.setPen(QPen(QColor(90, 120, 170), 1.0));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 5.5, 8, 3.5));
    }
}

// The faded rear copy goes first so that the front one covers it. Restoring in between drops the
// shift and the opacity, which would otherwise carry over to the front folder.
void FolderStack(QPainter& p) {
    p.save();
    p.translate(-1.5, -1.5);
    p.setOpacity(0.7);
    Folder(p, false);
    p.restore();
    p.save();
    p.translate(1, 1.5);
    Folder(p, false);
    p.restore();
}

// Scales the figure about the grid's centre (10, 10), then moves it sideways by dx. Painter
// transforms act on a point in reverse order of the calls: with dx 3.5 and scale 0.85 the right
// shoulder at x = 16.5 lands at 6.5 * 0.85 + 10 + 3.5 = 19.025, still inside the 20 units.
void Person(QPainter& p, QColor body, QColor edge, double dx = 0, double scale = 1.0) {
    p.save();
    p.translate(dx, 0);
    p.translate(10, 10);
    p.scale(scale, scale);
    p.translate(-10, -10);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(body);
    QPainterPath shoulders;
    shoulders.moveTo(3.5, 18.5);
    shoulders.cubicTo(3.5, 12.5, 16.5, 12.5, 16.5, 18.5);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(QColor(250, 215, 180));
    p.drawEllipse(QPointF(10, 7.5), 4, 4);
    p.restore();
}

void Contact(QPainter& p) { Person(p, QColor(70, 120, 200), QColor(30, 60, 120)); }

void ContactSelected(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 170));
    p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3, 3);
    Person(p, QColor(230, 120, 30), QColor(140, 60, 10));
}

void ContactsRoot(QPainter& p) {
    // The paler, smaller figure is the rear one, so it must be painted first.
    Person(p, QColor(120, 160, 220), QColor(50, 80, 140), 3.5, 0.85);
    Person(p, QColor(70, 120, 200), QColor(30, 60, 120), -2.5, 0.95);
}

void AddressBook(QPainter& p) {
    p.setPen(QPen(QColor(40, 70, 120), 1.0));
    p.setBrush(QColor(90, 140, 210));
    p.drawRoundedRect(QRectF(3.5, 1.5, 13, 17), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 4.5, 8, 5));
    p.setPen(QPen(QColor(40, 70, 120), 1.5));
    for (double y : {5.0, 9.0, 13.0}) p.drawLine(QPointF(2, y + 0.5), QPointF(5, y + 0.5));
}

// Paging arrows on a 16-unit grid: a triangle pointing left or right, with or without a bar.
void Arrow(QPainter& p, bool right, bool bar, bool usable) {
    const QColor fill = usable ? QColor(40, 140, 60) : QColor(175, 175, 175);
    const QColor edge = usable ? QColor(20, 80, 30) : QColor(130, 130, 130);
    p.save();
    if (right) {  // mirror the left-pointing drawing
        // The shift must come before the flip: together they map x to 16 - x, so a tip at 3.5
        // moves to 12.5. The other way round the drawing would land left of the image.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    QPainterPath tri;
    const double tip = bar ? 5.0 : 3.5;
    tri.moveTo(tip, 8);
    tri.lineTo(tip + 8, 2.5);
    tri.lineTo(tip + 8, 13.5);
    tri.closeSubpath();
    p.drawPath(tri);
    if (bar) p.drawRect(QRectF(2, 2.5, 2, 11));
    p.restore();
}

void AppIcon(QPainter& p) {  // 64-unit grid
    QLinearGradient bg(0, 0, 0, 64);
    bg.setColorAt(0, QColor(70, 140, 230));
    bg.setColorAt(1, QColor(25, 70, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // A speech bubble with three lines of text.
    p.setBrush(Qt::white);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(10, 11, 44, 30), 8, 8);
    QPainterPath tail;
    tail.moveTo(18, 38);
    tail.lineTo(14, 50);
    tail.lineTo(28, 39);
    tail.closeSubpath();
    // The tail overlaps the bubble from y = 38 to 41. The shapes are merged because one path
    // holding both would, under the default odd-even fill, leave the overlap unpainted.
    p.drawPath(bubble.united(tail));
    p.setPen(QPen(QColor(60, 110, 190), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 20), QPointF(46, 20));
    p.drawLine(QPointF(18, 26), QPointF(46, 26));
    p.drawLine(QPointF(18, 32), QPointF(36, 32));
    // Two arrows: phone to PC and back.
    p.setPen(QPen(QColor(255, 210, 80), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(34, 48), QPointF(54, 48));
    p.drawPolyline(QPolygonF({QPointF(49, 43.5), QPointF(54, 48), QPointF(49, 52.5)}));
    p.drawLine(QPointF(34, 56), QPointF(50, 56));
}

// The logical size and the grid are independent: the application icon is 32 pixels but drawn on 64
// units, so scale 1 halves it. The drawing is a plain function pointer, so a lambda in the table
// may not capture anything.
struct Picture {
    int id;
    int logical;  // pixels at scale 1
    int grid;     // units the drawing uses
    void (*draw)(QPainter&);
};

// Each id should appear once, since Find returns the first match.
const Picture kPictures[] = {
    {IDR_MAINFRAME, 32, 64, AppIcon},
    {IDI_FOLDER, 20, 20, [](QPainter& p) { Folder(p, false); }},
    {IDI_FOLDER_OPEN, 20, 20, [](QPainter& p) { Folder(p, true); }},
    {IDI_FOLDERS, 20, 20, FolderStack},
    {IDI_CONTACTS, 20, 20, AddressBook},
    {IDI_CONTACT_SELECTED, 20, 20, ContactSelected},
    {IDI_CONTACT, 20, 20, Contact},
    {IDI_CONTACTS_ROOT, 20, 20, ContactsRoot},
    {IDI_FIRST_ON, 16, 16, [](QPainter& p) { Arrow(p, false, true, true); }},
    {IDI_FIRST_OFF, 16, 16, [](QPainter& p) { Arrow(p, false, true, false); }},
    {IDI_PREV_ON, 16, 16, [](QPainter& p) { Arrow(p, false, false, true); }},
    {IDI_PREV_OFF, 16, 16, [](QPainter& p) { Arrow(p, false, false, false); }},
    {IDI_NEXT_ON, 16, 16, [](QPainter& p) { Arrow(p, true, false, true); }},
    {IDI_NEXT_OFF, 16, 16, [](QPainter& p) { Arrow(p, true, false, false); }},
    {IDI_LAST_ON, 16, 16, [](QPainter& p) { Arrow(p, true, true, true); }},
    {IDI_LAST_OFF, 16, 16, [](QPainter& p) { Arrow(p, true, true, false); }},
};

const Picture* Find(int id) {
    for (const Picture& pic : kPictures)
        if (pic.id == id) return &pic;
    return nullptr;
}

QImage Render(const Picture& pic, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawings leave parts of it untouched.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The cast keeps the division fractional: 32 pixels over 64 units give 0.5, where integers
    // would give 0.
    p.scale(double(pixels) / pic.grid, double(pixels) / pic.grid);
    pic.draw(p);
    return image;
}

}  // namespace

int IconLogicalSize(int id) {
    const Picture* pic = Find(id);
    return pic ? pic->logical : 0;
}

QImage RenderIconRes(int id, int pixels) {
    const Picture* pic = Find(id);
    return pic ? Render(*pic, pixels) : QImage();
}

QIcon LoadIconRes(int id) {
    // One icon object per id, so that widgets showing the same picture share it.
    static std::map<int, QIcon> cache;
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    const Picture* pic = Find(id);
    if (!pic) return {};
    QIcon icon;
    for (int scale : {1, 2, 3}) {
        QPixmap pm = QPixmap::fromImage(Render(*pic, pic->logical * scale));
        // A 20-pixel icon at scale 3 is rendered 60 pixels wide; the ratio makes Qt treat it as 20
        // logical pixels at triple density rather than as a larger icon.
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    if (pic->id == IDR_MAINFRAME)  // window managers and task bars ask for larger sizes
        for (int px : {48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(Render(*pic, px)));
    // QIcon shares its data between copies, so the cached and the returned icon refer to the same
    // pixmaps.
    cache.emplace(id, icon);
    return icon;
}

}  // namespace parvox::res
