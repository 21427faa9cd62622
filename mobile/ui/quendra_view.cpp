#include "mobile/ui/quendra_view.h"

#include "mobile/resources/dialogs.h"
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/form_layout.h"
#include "mobile/ui/main_frame.h"
#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace parvox::mobile {

CQuendraView::CQuendraView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont form = font();
    form.setPixelSize((8 * LogicalDpi().y + 36) / 72);  // 8-point dialog font
    setFont(form);

    // The form's statics from the main form's template.
    if (const DialogTemplate* t = LoadDialogTemplate(IDD_QUENDRA_FORM))
        for (const DialogItem& item : t->items) controls_[item.id] = CreateTemplateControl(item, this);
    brand_ = static_cast<QLabel*>(controls_[IDC_BRAND]);
    title_ = static_cast<QLabel*>(controls_[IDC_TITLE]);
    const int lineIds[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    for (int i = 0; i < 4; ++i) lines_[i] = static_cast<CStretchedBitmap*>(controls_[lineIds[i]]);
    CreatePictureButtons();
}

CQuendraView::~CQuendraView() = default;

void CQuendraView::CreatePictureButtons() {
    for (int id : {IDC_BACKUP, IDC_RESTORE, IDC_EXIT}) {
        auto* button = new CPictureButton(
            id, [this](int bid, bool pressed, QPainter& p, const QRect& r) { DrawItem(bid, pressed, p, r); },
            this);
        button->setGeometry(100, 4, ScaleX(64), ScaleY(64));
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnPictureButton(id); });
        controls_[id] = button;
    }
}

void CQuendraView::OnInitialUpdate() {
    QFont logical = brand_->font();
    brandFont_ = FontWithCellHeight(logical, ScaleY(12));
    brand_->setFont(brandFont_);
    logical.setWeight(QFont::Bold);
    captionFont_ = FontWithCellHeight(logical, ScaleY(20));
    // The longest caption in its 120-unit column.
    captionFont_ = FontFittingWidth(captionFont_, QStringLiteral("Restore SMS"), ScaleX(120));
    titleFont_ = FontWithAverageWidth(FontWithCellHeight(logical, ScaleY(24)), ScaleX(10));
    title_->setFont(titleFont_);
    for (CStretchedBitmap* line : lines_) line->SetBitmap(IDB_LINE);
    for (int id : {IDC_BACKUP_CAPTION, IDC_RESTORE_CAPTION, IDC_EXIT_CAPTION})
        controls_[id]->setFont(captionFont_);
    for (int id : {IDC_BACKUP_TEXT, IDC_RESTORE_TEXT}) controls_[id]->setFont(brandFont_);
    auto* footer = static_cast<QLabel*>(controls_[IDC_FOOTER]);
    footer->setText(QString::fromStdString(LoadResourceString(IDS_PRODUCT_ADDRESS)));
    footer->setFont(brandFont_);
}

QWidget* CQuendraView::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

const ImageList* CQuendraView::ButtonImages(int buttonId) const {
    switch (buttonId) {
        case IDC_BACKUP: return backupImages_.get();
        case IDC_RESTORE: return restoreImages_.get();
        case IDC_EXIT: return exitImages_.get();
    }
    return nullptr;
}

void CQuendraView::LoadImageLists(int screenHeight) {
    const bool big = IsBigScreen(screenHeight);
    const int side = PictureSide(screenHeight);
    auto load = [&](int id) {
        return LoadScaledImageList(id, side, 0, std::nullopt, ImageType::Bitmap, 0);
    };
    backupImages_ = load(big ? IDB_BACKUP_BIG : IDB_BACKUP);
    restoreImages_ = load(big ? IDB_RESTORE_BIG : IDB_RESTORE);
    exitImages_ = load(big ? IDB_EXIT_BIG : IDB_EXIT);
    ++imageListLoads_;
}

void CQuendraView::OnSize() {
    const ScreenSize screen = CurrentScreenSize();
    if (screen.height != lastScreenHeight_) {
        LoadImageLists(screen.height);
        lastScreenHeight_ = screen.height;
    }
    for (const PlacedControl& p : LayoutMainForm(screen.width, screen.height, LogicalDpi())) {
        if (QWidget* control = Control(p.id)) {
            control->setGeometry(p.rect.left, p.rect.top, p.rect.Width(), p.rect.Height());
            control->update();
        }
    }
}

int CQuendraView::ContentHeight() const {
    const ScreenSize screen = CurrentScreenSize();
    int bottom = 0;
    for (const PlacedControl& p : LayoutMainForm(screen.width, screen.height, LogicalDpi()))
        bottom = std::max(bottom, p.rect.bottom);
    return bottom;
}

CFormScroller::CFormScroller(CQuendraView* view, QWidget* parent)
    : QScrollArea(parent), view_(view) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(view_);
}

void CFormScroller::FitView() {
    view_->resize(viewport()->width(), std::max(viewport()->height(), view_->ContentHeight()));
}

void CFormScroller::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitView();
}

void CQuendraView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize();
}

void CQuendraView::DrawItem(int id, bool pressed, QPainter& painter, const QRect& rect) const {
    if (const ImageList* images = ButtonImages(id)) images->Draw(painter, pressed ? 1 : 0, rect.topLeft());
}

void CQuendraView::OnPictureButton(int id) {
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (!frame) return;
    if (id == IDC_BACKUP)
        frame->OnBackupMessages();
    else if (id == IDC_RESTORE)
        frame->OnRestoreMessages();
    else if (id == IDC_EXIT)
        frame->OnExit();
}

}  // namespace parvox::mobile
