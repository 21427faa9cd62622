#include "manager/ui/path_label.h"

#include <QResizeEvent>

namespace parvox::ui {
namespace {

// The widest the label asks to be, in average characters, and the least it takes.
constexpr int kWidestChars = 60;
constexpr int kLeastChars = 12;

}  // namespace

CPathLabel::CPathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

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

void CPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

void CPathLabel::ShowFitting() {
    setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width()));
}

}  // namespace parvox::ui
