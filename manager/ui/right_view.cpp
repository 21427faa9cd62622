#include "manager/ui/right_view.h"

#include "manager/database/document.h"
#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/display_text.h"
#include "manager/ui/long_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_list.h"
#include "manager/ui/message_view.h"
#include "manager/ui/prompter.h"
#include "manager/ui/tree_selection.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace parvox::ui {
namespace {

struct ButtonIcons {
    const char* name;
    int usable, notUsable;
};
// By PagingMove: First, Prev, Next, Last.
constexpr std::array<ButtonIcons, 4> kButtons = {{
    {"firstPageButton", res::IDI_FIRST_ON, res::IDI_FIRST_OFF},
    {"prevPageButton", res::IDI_PREV_ON, res::IDI_PREV_OFF},
    {"nextPageButton", res::IDI_NEXT_ON, res::IDI_NEXT_OFF},
    {"lastPageButton", res::IDI_LAST_ON, res::IDI_LAST_OFF},
}};

// Text typed into the page list changes no page: only choosing an entry does. Return and
// Escape, and the focus moving on, give the field back to the page shown. The combo box keeps
// the focus and hands keys to its line edit directly, past any filter on the line edit, so the
// guard watches the combo box (and the line edit, for keys sent to it alone).
class TypedPageGuard : public QObject {
public:
    explicit TypedPageGuard(QComboBox* pages) : QObject(pages), pages_(pages) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            ShowCurrentEntry();
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                ShowCurrentEntry();
                return true;
            }
        }
        return false;
    }

private:
    void ShowCurrentEntry() {
        const QString shown = pages_->itemText(pages_->currentIndex());
        if (pages_->currentText() != shown) pages_->setEditText(shown);
    }
    QComboBox* pages_;
};

// Whether the page list holds these entries: "1" to "N" or the single "0", so their number and
// the first and last of them tell.
bool SameEntries(const QComboBox& list, const std::vector<std::string>& entries) {
    return list.count() == static_cast<int>(entries.size()) && !entries.empty() &&
           list.itemText(0) == QString::fromStdString(entries.front()) &&
           list.itemText(list.count() - 1) == QString::fromStdString(entries.back());
}

}  // namespace

CRightView::CRightView(CMainFrame& frame) : frame_(frame) {
    tabCtrl_ = new QWidget(this);
    tabCtrl_->setObjectName(QStringLiteral("tabControl"));
    tabs_ = new QTabBar(tabCtrl_);
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    const std::array<const char*, 6> labelTexts = {res::kFirstPageLabel, res::kPrevPageLabel,
                                                   res::kNextPageLabel, res::kLastPageLabel,
                                                   res::kPageLabel, "/0"};
    const std::array<const char*, 6> labelNames = {"firstPageLabel", "prevPageLabel",
                                                   "nextPageLabel",  "lastPageLabel",
                                                   "pageLabel",      "pageCountLabel"};
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(QString::fromLatin1(labelTexts[i]), this);
        labels_[i]->setObjectName(QString::fromLatin1(labelNames[i]));
    }
    labels_[kCountLabel]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four move labels (kFirstLabel..kLastLabel, in PagingMove's order) act as their buttons.
    for (int i = kFirstLabel; i <= kLastLabel; ++i) {
        labels_[static_cast<size_t>(i)]->setCursor(Qt::PointingHandCursor);
        labels_[static_cast<size_t>(i)]->installEventFilter(this);
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtons[i].name));
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this,
                [this, i] { OnMove(static_cast<PagingMove>(i)); });
        buttons_[i] = b;
    }
    pageList_ = new QComboBox(this);
    pageList_->setObjectName(QStringLiteral("pageList"));
    pageList_->setEditable(true);
    pageList_->setInsertPolicy(QComboBox::NoInsert);
    pageList_->setCompleter(nullptr);
    pageList_->setMaxVisibleItems(20);
    auto* guard = new TypedPageGuard(pageList_);
    pageList_->installEventFilter(guard);
    pageList_->lineEdit()->installEventFilter(guard);
    connect(pageList_, &QComboBox::activated, this, &CRightView::OnPageChosen);
    connect(tabs_, &QTabBar::currentChanged, this, &CRightView::ShowTab);
    // A click on a tab hands the keyboard to its page, whatever had it before.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == tabs_->currentIndex())
            FocusCurrentPage();
        else
            focusAfterSwitch_ = true;
    });
    for (QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_Tab),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                             QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                             QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
        auto* sc = new QShortcut(key, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, &CRightView::SwitchTab);
    }
}

void CRightView::OnInitialUpdate() {
    tabs_->addTab(QString::fromLatin1(res::kTabMessageView));
    tabs_->addTab(QString::fromLatin1(res::kTabMessageEdit));
    view_ = new CMessageView(frame_, tabCtrl_);
    list_ = new CMessageListDlg(frame_, tabCtrl_);
    view_->show();
    list_->hide();
    tabs_->setCurrentIndex(0);
    SetButtons({false, false, false, false});
    Relayout();
}

void CRightView::ShowTab(int index) {
    if (!view_ || !list_) return;
    QWidget* focus = QApplication::focusWidget();
    // Arrow keys on the focused tab bar switch tabs and leave the focus there.
    const bool moveFocus =
        focusAfterSwitch_ || (focus && focus != tabs_ && isAncestorOf(focus));
    focusAfterSwitch_ = false;
    // The new page shows before the old one hides, so the focus never wanders off the pane.
    QWidget* shown = index == 1 ? static_cast<QWidget*>(list_) : view_;
    QWidget* hidden = index == 1 ? static_cast<QWidget*>(view_) : list_;
    shown->setVisible(true);
    if (moveFocus) FocusCurrentPage();
    hidden->setVisible(false);
}

void CRightView::SwitchTab() {
    // Two tabs: forward and back both reach the other one.
    focusAfterSwitch_ = true;
    tabs_->setCurrentIndex(1 - tabs_->currentIndex());
}

void CRightView::FocusCurrentPage() {
    if (tabs_->currentIndex() == 1 && list_)
        list_->List()->setFocus(Qt::OtherFocusReason);
    else if (view_)
        view_->Edit()->setFocus(Qt::OtherFocusReason);
}

void CRightView::SetButtons(const std::array<bool, 4>& usable) {
    usable_ = usable;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setIcon(
            res::LoadIconRes(usable[i] ? kButtons[i].usable : kButtons[i].notUsable));
}

void CRightView::Report(const Outcome& failure) {
    frame_.GetPrompter().Message(this, DisplayText(failure.text), BoxIcon::Exclamation);
}

void CRightView::ShowFirstPage() {
    if (sel_.mode == ViewMode::None) return;
    if (auto failure = parvox::ShowFirstPage(frame_.ActiveDocument().Db(), sel_, state_))
        return Report(*failure);
    LoadPage();
}

void CRightView::ShowSelection(const PaneSelection& selection, bool byKeyboard) {
    sel_ = selection;
    ShowFirstPage();
    if (!byKeyboard) FocusCurrentPage();
}

void CRightView::ShowSearchResults(const SearchRequest& request, int32_t count,
                                   const PageLoad& firstPage,
                                   std::shared_ptr<const PreparedSearch> prepared) {
    sel_ = PaneSelection(request);
    sel_.prepared = std::move(prepared);
    sel_.searchTotal = count;
    state_ = FirstPageState(count);
    if (firstPage.failure) return Report(*firstPage.failure);
    ShowPage(firstPage);
}

void CRightView::OnMessagesChanged(MessagesChange change) {
    if (!TreeChanges(change)) RefreshPage();
}

void CRightView::FollowTree(const PaneSelection& selection) {
    // Search results stay in the pane through a rebuild: counted and shown again.
    if (sel_.mode == ViewMode::Search || SameSelection(selection, sel_)) return RefreshPage();
    sel_ = selection;
    if (sel_.mode == ViewMode::None) return ClearPane();
    ShowFirstPage();
}

void CRightView::TurnToPage(int32_t page) {
    const int32_t to = std::min(page, state_.pageCount);
    if (to >= 1 && to != state_.currentPage) GoToPage(to);
}

void CRightView::RefreshPage() {
    if (sel_.mode == ViewMode::None) return;
    // A search that could not be read (it has no reading) found nothing: there is nothing to
    // count again, and its reason stands in the tree.
    if (sel_.mode == ViewMode::Search && !sel_.prepared) return;
    const int32_t page = state_.currentPage;
    const int row = list_->CurrentRow();
    if (auto failure = parvox::RefreshPage(frame_.ActiveDocument().Db(), sel_, state_))
        return Report(*failure);
    LoadPage();
    // After a save or a deletion the list stays on the row it was on.
    if (state_.currentPage == page) list_->SetCurrentRow(row);
}

void CRightView::ClearPane() {
    view_->Clear();
    list_->Clear();
    state_ = {};
    UpdatePagingBar();  // page 0 of 0: not-usable icons, the entry "0", "/0"
}

void CRightView::LoadPage() {
    if (sel_.mode == ViewMode::None) return;
    const PageLoad load = parvox::LoadPage(frame_.ActiveDocument().Db(), sel_, state_);
    if (load.failure) return Report(*load.failure);
    ShowPage(load);
}

void CRightView::ShowPage(const PageLoad& load) {
    // The page's MMS: their parts and groups, read beside the page (also when the search's
    // worker read the page).
    const std::optional<std::vector<PageMms>> mms =
        LoadPageMms(frame_.ActiveDocument().Db(), load.messages);
    view_->Clear();
    list_->Clear();
    view_->BeginPage();
    for (size_t i = 0; i < load.messages.size(); ++i)
        AppendMessage(load.messages[i], mms ? &(*mms)[i] : nullptr);
    view_->EndPage();
    view_->ScrollToTop();
    list_->EndPage();
    UpdatePagingBar();
    // The texts show; what could not be read of their attachments is said.
    if (!mms) Report({frame_.ActiveDocument().Db().lastError, true});
}

void CRightView::AppendMessage(const PageMessage& m, const PageMms* mms) {
    // One conversion and one cut for both pages: a text may be megabytes long.
    const ShownText shown = PageShare(DisplayText(m.rec.Subject));
    const size_t attachments = mms ? AttachmentsOf(mms->parts).size() : 0;
    list_->AddRow(m, MakeListRow(sel_.mode, m), shown, attachments);
    // A search's matched words are marked in the conversation.
    if (!m.marked.empty())
        view_->AppendEntry(sel_.mode, m, PageShare(DisplayText(m.marked)), true, mms);
    else
        view_->AppendEntry(sel_.mode, m, shown, false, mms);
}

void CRightView::UpdatePagingBar() {
    const PagingBar bar = PagingBarFor(state_);
    SetButtons({bar.firstUsable, bar.prevUsable, bar.nextUsable, bar.lastUsable});
    const QSignalBlocker block(pageList_);
    // A million messages make thousands of entries: they are made again only when they change
    // (they follow from the page count alone), not for every page shown.
    if (!SameEntries(*pageList_, bar.entries)) {
        pageList_->clear();
        QStringList entries;
        entries.reserve(static_cast<qsizetype>(bar.entries.size()));
        for (const std::string& e : bar.entries) entries << QString::fromStdString(e);
        pageList_->addItems(entries);
    }
    pageList_->setCurrentIndex(bar.selected);
    labels_[kCountLabel]->setText(QString::fromStdString(bar.countLabel));
    FitPageField();
    Relayout();  // the count label is sized to its new text
    updateGeometry();  // and the row may need another width
}

void CRightView::FitPageField() {
    const QFontMetrics metrics = pageList_->fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    QStyleOptionComboBox option;
    option.initFrom(pageList_);
    option.editable = true;
    const int chrome =
        pageList_->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(0, metrics.height()), pageList_)
            .width() +
        2 * 2 + 1;  // the line edit's own margins and its cursor
    pageListWidth_ = PageFieldWidth(state_.pageCount, digit, chrome);
    // The drop-down list as wide as its widest entry, the last, and its scroll bar.
    QAbstractItemView* list = pageList_->view();
    const int entry =
        pageList_->count() ? list->sizeHintForIndex(list->model()->index(pageList_->count() - 1, 0))
                                 .width()
                           : 0;
    list->setMinimumWidth(entry + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

std::array<QSize, 6> CRightView::LabelExtents() const {
    std::array<QSize, 6> extents;
    for (size_t i = 0; i < labels_.size(); ++i)
        extents[i] = labels_[i]->fontMetrics().size(Qt::TextSingleLine, labels_[i]->text());
    return extents;
}

QSize CRightView::minimumSizeHint() const {
    return {PaneMinimumWidth(LabelExtents(), pageListWidth_), 120};
}

void CRightView::OnMove(PagingMove move) {
    frame_.CheckOutsideChanges();  // the move is then within the refreshed page count
    if (auto page = PageAfterMove(state_, move)) GoToPage(*page);
}

void CRightView::OnPageChosen(int index) {
    frame_.CheckOutsideChanges();
    if (auto page = PageForChoice(state_, index)) GoToPage(*page);
}

void CRightView::GoToPage(int32_t page) {
    // Search results are read on the search worker: a word of thousands of people must not
    // hold the window up. The page shows when it arrives.
    if (sel_.mode == ViewMode::Search && searchTurner_) return searchTurner_(sel_, page);
    state_.currentPage = page;
    LoadPage();
}

void CRightView::ShowSearchPage(int32_t page, const PageLoad& load) {
    if (sel_.mode != ViewMode::Search || page < 1 || page > state_.pageCount) return;
    if (load.failure) return Report(*load.failure);
    state_.currentPage = page;
    ShowPage(load);
}

bool CRightView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        for (int i = kFirstLabel; i <= kLastLabel; ++i) {
            QLabel* label = labels_[static_cast<size_t>(i)];
            if (watched != label) continue;
            if (click->button() != Qt::LeftButton ||
                !label->rect().contains(click->position().toPoint()))
                return false;
            OnMove(static_cast<PagingMove>(i - kFirstLabel));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CRightView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CRightView::Relayout() {
    const PaneLayout l = ComputePaneLayout(width(), height(), LabelExtents(), pageListWidth_);
    tabCtrl_->setGeometry(l.tab);
    tabs_->setGeometry(0, 0, l.tab.width(), l.pages.top());
    if (view_) view_->setGeometry(l.pages);
    if (list_) list_->setGeometry(l.pages);
    buttons_[0]->setGeometry(l.first);
    buttons_[1]->setGeometry(l.prev);
    buttons_[2]->setGeometry(l.next);
    buttons_[3]->setGeometry(l.last);
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setGeometry(l.labels[i]);
    pageList_->setGeometry(l.pageList);
}

}  // namespace parvox::ui
