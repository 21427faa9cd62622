/*
 * Makes the phone program's small controls and fits fonts to pixel sizes. CreateTemplateControl
 * picks a widget by item kind, tags it with its id and fills it through RefreshTemplateControl,
 * which can be called again later. The two painted classes hold no picture of their own at first:
 * one decodes its bitmap when painted, the other calls its owner.
 */
#include "mobile/ui/widgets.h"

#include "mobile/ui/image_list.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>

namespace parvox::mobile {

namespace {

// A dynamic property lets plain Qt widgets such as QLabel carry an id without a subclass.
constexpr const char* kControlIdProperty = "controlId";

Qt::Alignment QtAlignment(ItemAlign align) {
    switch (align) {
        case ItemAlign::Left: return Qt::AlignLeft | Qt::AlignTop;
        case ItemAlign::Centre: return Qt::AlignHCenter | Qt::AlignTop;
        case ItemAlign::Right: return Qt::AlignRight | Qt::AlignTop;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

int ControlId(const QWidget* widget) {
    const QVariant id = widget ? widget->property(kControlIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

void SetControlId(QWidget* widget, int id) { widget->setProperty(kControlIdProperty, id); }

QPixmap LoadProgramIcon() {
    QFile file(QStringLiteral(":/mobile/bitmaps/icon128.bmp"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QPixmap::fromImage(QImage::fromData(file.readAll(), "BMP"));
}

QWidget* CreateTemplateControl(const DialogItem& item, QWidget* parent) {
    QWidget* control = nullptr;
    switch (item.kind) {
        case ItemKind::Bitmap: control = new CStretchedBitmap(parent); break;
        case ItemKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            control = bar;
            break;
        }
        // Text and icon items both become labels; RefreshTemplateControl tells them apart by kind.
        default: {
            auto* label = new QLabel(parent);
            label->setAlignment(QtAlignment(item.align));
            label->setWordWrap(!item.singleLine);
            control = label;
            break;
        }
    }
    SetControlId(control, item.id);
    RefreshTemplateControl(item, control);
    return control;
}

void RefreshTemplateControl(const DialogItem& item, QWidget* control) {
    auto* label = qobject_cast<QLabel*>(control);
    if (!label) return;
    if (item.kind == ItemKind::Icon) {
        // The icon is fitted to the shorter side of the control's present size, so a later change
        // of size shows only after another refresh.
        const int size = std::min(control->width(), control->height());
        const QPixmap icon = LoadProgramIcon();
        label->setPixmap(size > 0 ? icon.scaled(size, size, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation)
                                  : icon);
    } else if (item.kind == ItemKind::Static) {
        label->setText(QString::fromUtf8(item.text));
    }
}

QFont FontWithCellHeight(QFont font, int height) {
    if (height <= 0) return font;
    // Starts at the full height and steps down until ascent plus descent fit. If a face's cell is
    // 1.2 times its pixel size, a height of 24 ends at 20 pixels.
    int pixels = height;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
    return font;
}

QFont FontFittingWidth(QFont font, const QString& text, int width) {
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural > width && natural > 0) {
        // A stretch of 0 means none was set and counts as 100. Text 150 wide in 120 pixels gives
        // 100 * 120 / 150 - 1 = 79; the extra 1 leaves a margin for rounding.
        const int stretch = font.stretch() > 0 ? font.stretch() : 100;
        font.setStretch(std::max(1, stretch * width / natural - 1));
    }
    return font;
}

QFont FontWithAverageWidth(QFont font, int width) {
    // Measured unstretched, so the result is a plain percentage: a natural width of 12 and a
    // wanted 10 give 83.
    font.setStretch(QFont::Unstretched);
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0 && width > 0)
        font.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    return font;
}

CStretchedBitmap::CStretchedBitmap(QWidget* parent) : QWidget(parent) {}

void CStretchedBitmap::SetBitmap(int bitmapId) {
    bitmapId_ = bitmapId;
    // Dropping the old image makes the next paint decode the new one.
    image_ = QImage();
    update();
}

void CStretchedBitmap::paintEvent(QPaintEvent*) {
    if (bitmapId_ == 0) return;
    if (image_.isNull()) image_ = QImage::fromData(LoadBitmapResource(bitmapId_), "BMP");
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), image_);
}

CPictureButton::CPictureButton(int id, DrawItem draw, QWidget* parent)
    : QAbstractButton(parent), id_(id), draw_(std::move(draw)) {
    SetControlId(this, id);
}

void CPictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (draw_) draw_(id_, isDown(), painter, rect());
}

}  // namespace parvox::mobile
