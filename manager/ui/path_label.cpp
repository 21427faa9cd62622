#include "manager/ui/path_label.h"

#include <QResizeEvent>

namespace parvox::ui {
namespace {

// The widest the label asks to be, in average characters, and the least it takes.
constexpr int kWidestChars = 60;
constexpr int kLeastChars = 12;

}  // namespace

CPathLabel::CPathLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void CPathLabel::SetPath(const QString& path) {
    path_ = path;
    setToolTip(path);
    updateGeometry();
    ShowFitting();
}

QSize CPathLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    const int width = qMin(fm.horizontalAdvance(path_), kWidestChars * fm.averageCharWidth());
    return {width + margins, QLabel::sizeHint().height()};
}

QSize CPathLabel::minimumSizeHint() const {
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    return {kLeastChars * fontMetrics().averageCharWidth() + margins,
            QLabel::minimumSizeHint().height()};
}

void CPathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The status bar's font may differ from the one the path was first measured in.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        ShowFitting();
    }
}

void CPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

void CPathLabel::ShowFitting() {
    // The whole path whenever it fits as measured for sizeHint; elidedText measures in fractions
    // of a pixel and would cut a path that was given exactly its width.
    const int room = contentsRect().width();
    if (fontMetrics().horizontalAdvance(path_) <= room)
        setText(path_);
    else
        setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, room));
}

}  // namespace parvox::ui
