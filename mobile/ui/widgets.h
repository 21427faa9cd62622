// The phone program's small controls: statics made from dialog-template items, the separator
// static that stretches a bitmap, and the owner-drawn picture button. GUI thread only.
#pragma once

#include "mobile/resources/dialogs.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

namespace parvox::mobile {

// The control id a widget was made with, -1 when none.
int ControlId(const QWidget* widget);
void SetControlId(QWidget* widget, int id);

// A control for a template item (static, icon, bitmap static, progress bar), child of `parent`.
QWidget* CreateTemplateControl(const DialogItem& item, QWidget* parent);
// Sets a static's template text again, or loads an icon's or bitmap's image anew.
void RefreshTemplateControl(const DialogItem& item, QWidget* control);

// The program's icon.
QPixmap LoadProgramIcon();

// `font` sized so that its character cell (ascent plus descent) is `height` pixels high, as a
// positive font height asks for.
QFont FontWithCellHeight(QFont font, int height);

// `font`, narrowed when needed so that `text` fits in `width` pixels (the faces on hand are
// wider than the phone's).
QFont FontFittingWidth(QFont font, const QString& text, int width);

// `font` with its average character width made `width` pixels (by stretching the face).
QFont FontWithAverageWidth(QFont font, int width);

// A static that stretches one bitmap resource over its whole rectangle; with the line bitmap a
// one-pixel grey rule.
class CStretchedBitmap : public QWidget {
    Q_OBJECT
public:
    explicit CStretchedBitmap(QWidget* parent);
    void SetBitmap(int bitmapId);
    int Bitmap() const { return bitmapId_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bitmapId_ = 0;
    QImage image_;
};

// A button drawn by its owner: the owner's draw function gets the painter, the rectangle and
// whether the button is pressed.
class CPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    using DrawItem = std::function<void(int id, bool pressed, QPainter&, const QRect&)>;
    CPictureButton(int id, DrawItem draw, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int id_;
    DrawItem draw_;
};

}  // namespace parvox::mobile
