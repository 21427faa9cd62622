/*
 * Builds the phone's main form from a dialog template, places it by the screen size and turns taps
 * and keys into the frame's backup, restore and exit commands. A resize of the view runs OnSize,
 * which places the controls and refills rows_; hit testing, the focus frame and the scroller read
 * their rectangles from there. Taps on a row and the action keys end in the button's click(), so
 * they reach OnPictureButton the same way as a tap on the picture. CFormScroller gives the view
 * its size and so sets off that layout.
 */
#include "mobile/ui/quendra_view.h"

#include "mobile/resources/dialogs.h"
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/form_layout.h"
#include "mobile/ui/main_frame.h"
#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace parvox::mobile {

// The frame around the row that has the keyboard focus: a layer over the whole form, so that
// neither the picture nor the separator below the row covers it; taps go through it.
class CFocusFrame : public QWidget {
public:
    explicit CFocusFrame(CQuendraView* view) : QWidget(view), view_(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int focused = view_->FocusedRow();
        if (!focused) return;
        // In the platform's selection colour, ScaleX(2) wide, just outside the row.
        const int w = std::max(1, ScaleX(2));
        const QRect row = view_->RowRect(focused);
        // At 96 dpi w is 2, so a 100x50 row at (0,0) gets a 104x54 box at (-2,-2). The lower bound
        // of 1 keeps the frame visible where scaling gives 0, as with a dpi of -1: (-2 + 48) / 96.
        const QRect outer = row.adjusted(-w, -w, w, w);
        QPainter painter(this);
        // Cutting the row out of the clip leaves just the ring, so the fill does not paint over
        // the row's own content.
        painter.setClipRegion(QRegion(outer).subtracted(QRegion(row)));
        painter.fillRect(outer, palette().color(QPalette::Highlight));
    }

private:
    CQuendraView* view_;
};

CQuendraView::CQuendraView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont form = font();
    // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi (768 + 36) / 72 gives 11.
    form.setPixelSize((8 * LogicalDpi().y + 36) / 72);  // 8-point dialog font
    setFont(form);

    // The form's statics from the main form's template.
    if (const DialogTemplate* t = LoadDialogTemplate(IDD_QUENDRA_FORM))
        for (const DialogItem& item : t->items) controls_[item.id] = CreateTemplateControl(item, this);
    // The casts are unchecked: the template has to make these two ids labels and the four line ids
    // bitmap items.
    brand_ = static_cast<QLabel*>(controls_[IDC_BRAND]);
    title_ = static_cast<QLabel*>(controls_[IDC_TITLE]);
    const int lineIds[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    for (int i = 0; i < 4; ++i) lines_[i] = static_cast<CStretchedBitmap*>(controls_[lineIds[i]]);
    CreatePictureButtons();
    // Created after the other children, so it starts on top of them.
    focusFrame_ = new CFocusFrame(this);
}

CQuendraView::~CQuendraView() = default;

void CQuendraView::CreatePictureButtons() {
    for (int id : {IDC_BACKUP, IDC_RESTORE, IDC_EXIT}) {
        auto* button = new CPictureButton(
            id, [this](int bid, bool pressed, QPainter& p, const QRect& r) { DrawItem(bid, pressed, p, r); },
            this);
        // A provisional place until OnSize applies the layout.
        button->setGeometry(100, 4, ScaleX(64), ScaleY(64));
        button->setFocusPolicy(Qt::StrongFocus);
        // The view sees the button's keys and focus changes before the button does.
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnPictureButton(id); });
        controls_[id] = button;
    }
}

void CQuendraView::OnInitialUpdate() {
    QFont logical = brand_->font();
    brandFont_ = FontWithCellHeight(logical, ScaleY(12));
    brand_->setFont(brandFont_);
    // The weight changes only after brandFont_ was taken, so the caption and title fonts are bold
    // while the brand font keeps its weight.
    logical.setWeight(QFont::Bold);
    captionFont_ = FontWithCellHeight(logical, ScaleY(20));
    // The longest caption in its 120-unit column.
    captionFont_ = FontFittingWidth(captionFont_, QStringLiteral("Restore SMS"), ScaleX(120));
    // Height comes first, because the average width is measured at the font's final pixel size.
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

// Uses find, not operator[], so that asking for an unknown id adds no null entry to the map.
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
    // lastScreenHeight_ starts at 0, so the first pass loads the pictures for any real screen. A
    // change of width alone keeps them.
    if (screen.height != lastScreenHeight_) {
        LoadImageLists(screen.height);
        lastScreenHeight_ = screen.height;
    }
    const std::vector<PlacedControl> layout =
        LayoutMainForm(screen.width, screen.height, LogicalDpi());
    for (const PlacedControl& p : layout) {
        if (QWidget* control = Control(p.id)) {
            control->setGeometry(p.rect.left, p.rect.top, p.rect.Width(), p.rect.Height());
            control->update();
        }
    }
    // Rows come from the same layout as the controls, so hit areas and pictures cannot drift
    // apart.
    rows_ = FormRows(layout);
    // Covering the whole view gives the overlay the view's coordinates, so RowRect can be painted
    // without translation.
    focusFrame_->setGeometry(rect());
    focusFrame_->raise();
    focusFrame_->update();  // the frame follows its row
}

QRect CQuendraView::RowRect(int buttonId) const {
    for (const FormRow& row : rows_)
        if (row.button == buttonId)
            return QRect(row.rect.left, row.rect.top, row.rect.Width(), row.rect.Height());
    return {};
}

int CQuendraView::FocusedRow() const {
    for (const FormRow& row : rows_)
        if (const QWidget* button = Control(row.button); button && button->hasFocus())
            return row.button;
    return 0;
}

// Mouse events that the labels leave unhandled arrive here in the view's coordinates; a tap on a
// picture goes to its button directly.
void CQuendraView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pressedRow_ = event->button() == Qt::LeftButton ? RowAt(rows_, at.x(), at.y()) : 0;
    if (auto* button = static_cast<QAbstractButton*>(Control(pressedRow_))) {
        button->setFocus(Qt::MouseFocusReason);
        button->setDown(true);  // the row shows pressed as its picture does
        return;
    }
    QWidget::mousePressEvent(event);
}

void CQuendraView::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before anything else, so a press is used up by one release and a command started by
    // click() finds no row still pending.
    const int pressed = std::exchange(pressedRow_, 0);
    auto* button = static_cast<QAbstractButton*>(Control(pressed));
    if (!button || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The picture comes up again even when the release is outside the row and no command follows.
    button->setDown(false);
    const QPoint at = event->position().toPoint();
    // Let go outside the row: nothing happens, as with a button.
    if (RowAt(rows_, at.x(), at.y()) == pressed) button->click();
}

bool CQuendraView::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<CPictureButton*>(watched);
    if (!button) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        focusFrame_->update();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Shift, Ctrl or Alt are left to the button. The keypad flag is ignored,
        // since Qt sets it on the keypad's Enter, which must act too.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (QWidget* next = Control(
                        NextRowButton(ControlId(button), key->key() == Qt::Key_Down ? 1 : -1)))
                    next->setFocus(Qt::TabFocusReason);
                // Swallowed even when there is no next control; otherwise QAbstractButton would
                // move the focus by its own arrow-key handling.
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Select:  // the phone's action key
                button->click();
                return true;
            default: break;  // Space: the button's own
        }
    }
    return false;
}

// Computes the layout afresh instead of reading rows_, so FitView can ask for the height before
// the first OnSize. An empty layout gives 0.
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
    // FitView sets the form's size itself; a resizable widget would be sized by the scroll area
    // instead.
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the rows, not to the scrolling
    setWidget(view_);
    // The row that gets the keyboard comes into sight on a low (landscape) screen.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !view_->isAncestorOf(now)) return;
        const QRect row = view_->RowRect(ControlId(now));
        // A focused child that is no picture button has no row, so the widget itself is brought
        // into sight.
        if (row.isEmpty()) return ensureWidgetVisible(now);
        // The margins are measured from the centre: a row 60 pixels high asks for 34 above and
        // below, the row plus 4 pixels of room at each edge.
        ensureVisible(row.center().x(), row.center().y(), row.width() / 2 + 4,
                      row.height() / 2 + 4);
    });
}

void CFormScroller::FitView() {
    // With 300 pixels of content, a viewport 240 high gives a form of 300 that scrolls, and one
    // 320 high gives a form of 320 that fills it.
    view_->resize(viewport()->width(), std::max(viewport()->height(), view_->ContentHeight()));
}

void CFormScroller::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that FitView reads the viewport's size after the scroll area
    // has handled the change.
    QScrollArea::resizeEvent(event);
    FitView();
}

void CQuendraView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // OnSize reads CurrentScreenSize, not the event, so a rotation must be stored with
    // SetScreenSize before the resize arrives.
    OnSize();
}

void CQuendraView::DrawItem(int id, bool pressed, QPainter& painter, const QRect& rect) const {
    // Before the first OnSize the lists are null and nothing is drawn.
    if (const ImageList* images = ButtonImages(id)) images->Draw(painter, pressed ? 1 : 0, rect.topLeft());
}

void CQuendraView::OnPictureButton(int id) {
    // Commands belong to the top-level frame; in any other window a click does nothing.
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
