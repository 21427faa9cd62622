/*
 * Converts dialog units to pixels, using the average letter width and the height of the widget's
 * font as base units.
 */
#include "manager/ui/dialogs_base.h"

#include "manager/ui/pane_layout.h"

#include <QFontMetrics>
#include <QPoint>
#include <QWidget>

namespace parvox::ui {
namespace {

QSize Base(const QWidget& w) {
    const QFontMetrics fm(w.font());
    // Adding 26, half of 52, rounds the average to nearest: an alphabet 390 pixels wide gives 416
    // / 52 = 8.
    const int x = (fm.horizontalAdvance(QStringLiteral(
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52;
    return {x, fm.height()};
}

}  // namespace

QSize DialogPixels(const QWidget& widget, QSize units) {
    const QSize b = Base(widget);
    return DialogUnitsToPixels(units, b.width(), b.height());
}

QPoint DialogPoint(const QWidget& widget, int x, int y) {
    const QSize s = DialogPixels(widget, QSize(x, y));
    return {s.width(), s.height()};
}

}  // namespace parvox::ui
