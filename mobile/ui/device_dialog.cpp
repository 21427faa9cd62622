/*
 * Builds a phone dialog from a template and fits it to the screen. The constructor sets the font
 * first, since dialog units are measured in it, then creates the title bar and the template's
 * controls, indexing the controls by id. A resize places just the title bar and client area; the
 * controls keep their rectangles until PlaceControl or RelayoutFromTemplate moves them. Relayout
 * finds controls through that same index and uses the same unit conversion as the constructor.
 */
#include "mobile/ui/device_dialog.h"

#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

namespace parvox::mobile {

namespace {

bool& RelayoutSwitch() {
    static bool on = false;
    return on;
}

// Computes a * b / c rounded to the nearest integer for values of zero or more, with a 64-bit
// product so that it cannot overflow: 7 * 6 / 4 gives (42 + 2) / 4 = 11.
int MulDiv(int a, int b, int c) { return static_cast<int>((int64_t{a} * b + c / 2) / c); }

}  // namespace

void SetAutoRelayout(bool on) { RelayoutSwitch() = on; }
bool AutoRelayout() { return RelayoutSwitch(); }

int TitleBarHeight() { return ScaleY(26); }

CDeviceDialog::CDeviceDialog(int templateId, QWidget* parent) : QDialog(parent) {
    const DialogTemplate* t = LoadDialogTemplate(templateId);
    setWindowTitle(t ? QString::fromUtf8(t->caption) : QString());
    QFont font = this->font();
    // Points become pixels at 72 points to the inch: 8 points at 96 DPI give 11 pixels. Without a
    // template the size is 8 points.
    font.setPixelSize(MulDiv(t ? t->pointSize : 8, LogicalDpi().y, 72));
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The title bar: caption at the left, "ok" at the right.
    caption_ = new QLabel(windowTitle(), this);
    caption_->setAutoFillBackground(true);
    QPalette bar = caption_->palette();
    bar.setColor(QPalette::Window, QColor(0x1F, 0x4E, 0x8C));
    bar.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(bar);
    caption_->setIndent(ScaleX(6));
    QFont bold = font;
    bold.setBold(true);
    caption_->setFont(bold);
    ok_ = new QToolButton(this);
    ok_->setText(QStringLiteral("ok"));
    ok_->setFont(bold);
    ok_->setAutoRaise(true);
    ok_->setPalette(bar);
    ok_->setAutoFillBackground(true);
    // The lambda calls the virtual OnOK, so a subclass's override decides what the click does.
    connect(ok_, &QToolButton::clicked, this, [this] { OnOK(); });

    client_ = new QWidget(this);
    if (t) {
        for (const DialogItem& item : t->items) {
            QWidget* control = CreateTemplateControl(item, client_);
            // When items share an id, the last one wins the entry; the earlier ones are still
            // placed but Control cannot find them.
            controls_[item.id] = control;
            const Rect r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
            control->setGeometry(r.left, r.top, r.Width(), r.Height());
        }
    }
    const ScreenSize screen = CurrentScreenSize();
    // Comes last because resizeEvent uses the title bar and client widgets made above.
    resize(screen.width, screen.height);
}

void CDeviceDialog::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    caption_->setText(caption);
}

QWidget* ProgramWindow() {
    // The match is by class name, so this string must change along with the name or namespace of
    // CMainFrame.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("parvox::mobile::CMainFrame") && w->isVisible()) return w;
    return nullptr;
}

QWidget* CDeviceDialog::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

Rect CDeviceDialog::DialogUnitsToPixels(int x, int y, int cx, int cy) const {
    const QFontMetrics metrics(font());
    const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width, rounded: an alphabet 312 pixels wide gives (12 + 1) / 2 = 6. A
    // horizontal unit is a quarter of that and a vertical unit an eighth of the font height, so x
    // = 10 becomes 15 pixels.
    const int baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    const int baseY = metrics.height();
    const int left = MulDiv(x, baseX, 4);
    const int top = MulDiv(y, baseY, 8);
    // Width and height are converted apart from the position, so items of equal size stay equal
    // wherever they stand.
    return Rect{left, top, left + MulDiv(cx, baseX, 4), top + MulDiv(cy, baseY, 8)};
}

void CDeviceDialog::PlaceControl(int id, const Rect& rect) {
    if (QWidget* control = Control(id)) {
        control->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        control->update();
    }
}

void CDeviceDialog::OnOK() { accept(); }

void CDeviceDialog::resizeEvent(QResizeEvent* event) {
    const int bar = TitleBarHeight();
    const int okWidth = ScaleX(36);
    caption_->setGeometry(0, 0, width() - okWidth, bar);
    ok_->setGeometry(width() - okWidth, 0, okWidth, bar);
    // A dialog shorter than its title bar gets a client area of height 0, not a negative one.
    client_->setGeometry(0, bar, width(), std::max(0, height() - bar));
    QDialog::resizeEvent(event);
}

void CDeviceDialog::showEvent(QShowEvent* event) {
    // Full screen: over the phone's main window when there is one.
    const ScreenSize screen = CurrentScreenSize();
    // Sized again here, as the screen may have changed since construction.
    resize(screen.width, screen.height);
    if (QWidget* phone = ProgramWindow()) move(phone->pos());
    QDialog::showEvent(event);
}

bool RelayoutFromTemplate(CDeviceDialog& dialog, int templateId) {
    const DialogTemplate* t = LoadDialogTemplate(templateId);
    if (!t) return false;
    struct Move {
        QWidget* control;
        const DialogItem* item;
        Rect rect;
    };
    std::vector<Move> moves;
    int unnamed = 0;
    for (const DialogItem& item : t->items) {
        // The count rises only for items with id -1: the first passes, the second ends the call
        // before anything has moved.
        if (item.id == -1 && ++unnamed > 1) return false;
        QWidget* control = dialog.Control(item.id);
        if (!control) return false;
        moves.push_back({control, &item, dialog.DialogUnitsToPixels(item.x, item.y, item.cx, item.cy)});
    }
    // Every move at once, after all have been worked out.
    for (const Move& m : moves) {
        m.control->setGeometry(m.rect.left, m.rect.top, m.rect.Width(), m.rect.Height());
        RefreshTemplateControl(*m.item, m.control);
    }
    return true;
}

}  // namespace parvox::mobile
