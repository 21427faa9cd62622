// Sizing the program's dialogs in dialog units, from the dialog font's average character.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace parvox::ui {

// Dialog units to pixels in the widget's font.
QSize DialogPixels(const QWidget& widget, QSize units);
// One dialog unit point (x, y) in pixels in the widget's font.
QPoint DialogPoint(const QWidget& widget, int x, int y);

}  // namespace parvox::ui
