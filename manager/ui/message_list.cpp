/*
 * Shows the messages of a page as rows of a tree view, fits the columns to the width, and runs
 * editing and deleting on the picked rows. AddRow puts rows into the model, and EndPage has the
 * view measure their texts; later resizes fit the columns again from those measurements. The view
 * turns keys into signals, and the page sends these, the double-click and the context menu to the
 * same two commands. Both commands let the frame look for an outside change before they read the
 * selection, because such a change reloads the rows.
 */
#include "manager/ui/message_list.h"

#include "manager/database/document.h"
#include "manager/database/edits.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/display_text.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_view.h"
#include "manager/ui/pane_layout.h"
#include "manager/ui/prompter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace parvox::ui {
namespace {

constexpr int kContentColumn = static_cast<int>(res::kListColumns.size()) - 1;

}  // namespace

CMessageListView::CMessageListView(MessageTableModel* model, QWidget* parent)
    : QTreeView(parent) {
    // The header gets its sections from the model, so this comes before the widths and modes set
    // on them below.
    setModel(model);
    setObjectName(QStringLiteral("messageList"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setMinimumSectionSize(0);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < static_cast<int>(res::kListColumns.size()); ++i)
        h->resizeSection(i, res::kListColumns[static_cast<size_t>(i)].width);
    // The id column can be neither dragged open nor widened by a double-click on its divider.
    h->setSectionResizeMode(res::kIdColumn, QHeaderView::Fixed);
    h->viewport()->installEventFilter(this);
    // Widening or narrowing another column gives Content what is left; a column the user
    // sized keeps its width from then on.
    connect(h, &QHeaderView::sectionResized, this, [this](int section) {
        // FitContentColumn resizes Content itself; without this return its own signal would lead
        // back into it.
        if (section == kContentColumn) return;
        // fitting_ is set while FitColumns sizes the columns, so only other resizes count as the
        // user's. The starting widths above were set before this connection and do not count
        // either.
        if (!fitting_ && section < static_cast<int>(userSized_.size()))
            userSized_[static_cast<size_t>(section)] = true;
        FitContentColumn();
    });
}

void CMessageListView::FitColumnsToContent() {
    // What each text column needs for its header and its cells (a page holds 50 rows).
    auto need = [this](int column) {
        // The greater of the two: cells that need 60 pixels under a header that needs 80 give 80.
        return std::max(header()->sectionSizeHint(column), sizeHintForColumn(column));
    };
    needs_ = {need(0), need(1), need(2)};
    measured_ = true;
    FitColumns();
}

void CMessageListView::FitColumns() {
    // Until a page has been measured needs_ says nothing, so the first three columns keep their
    // widths.
    if (!measured_) return FitContentColumn();
    QHeaderView* h = header();
    ColumnNeeds needs = needs_;
    int* sized[] = {&needs.sender, &needs.recipients, &needs.time};
    // A user-sized column enters with its present width instead of its measured need. needs is a
    // copy, so the measured values stay for the next fit.
    for (size_t i = 0; i < userSized_.size(); ++i)
        if (userSized_[i]) *sized[i] = h->sectionSize(static_cast<int>(i));
    const ColumnWidths w = FitListColumns(viewport()->width(), needs,
                                          res::kListColumns[kContentColumn].width,
                                          res::kListColumns[0].width);
    fitting_ = true;
    h->resizeSection(0, w.sender);
    h->resizeSection(1, w.recipients);
    h->resizeSection(2, w.time);
    fitting_ = false;
    // The resizes above lead here through their signal only if a width changed; this call also
    // covers a viewport that changed alone.
    FitContentColumn();
}

void CMessageListView::keyPressEvent(QKeyEvent* event) {
    // Delete and Enter on the number pad carry KeypadModifier and count as plain; with Ctrl, Shift
    // or Alt the key goes to the tree view.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_Delete && !SelectedRows().empty()) {
        emit DeleteRequested();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !SelectedRows().empty()) {
        emit EditRequested();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CMessageListView::FitContentColumn() {
    QHeaderView* h = header();
    int others = 0;
    // Widths of 100, 120 and 80 with the id column at 0 make others 300.
    for (int i = 0; i < h->count(); ++i)
        if (i != kContentColumn && !h->isSectionHidden(i)) others += h->sectionSize(i);
    h->resizeSection(kContentColumn,
                     ContentColumnWidth(viewport()->width(), others,
                                        res::kListColumns[kContentColumn].width));
}

bool CMessageListView::viewportEvent(QEvent* event) {
    // The viewport narrows when the vertical scroll bar appears, too.
    if (event->type() == QEvent::Resize) FitColumns();
    return QTreeView::viewportEvent(event);
}

int CMessageListView::DividerAt(int x) const {
    const QHeaderView* h = header();
    const int grip = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
    // The last divider wins: with a zero-wide section, its divider lies on its neighbour's.
    int found = -1;
    for (int i = 0; i < h->count(); ++i) {
        // The position counts from the header's viewport, scrolling included, as does x. If Time
        // ends at 300, the id column of width 0 ends there too; the loop then finds Time first and
        // the id column after it.
        const int edge = h->sectionViewportPosition(i) + h->sectionSize(i);
        if (std::abs(x - edge) <= grip) found = i;
    }
    return found;
}

bool CMessageListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        // Both types tested above are mouse events, so the cast holds. Returning true for the id
        // column's divider keeps the press from the header, and no drag starts.
        const auto* me = static_cast<QMouseEvent*>(event);
        if (DividerAt(me->position().toPoint().x()) == res::kIdColumn) return true;  // refused
    }
    return QTreeView::eventFilter(watched, event);
}

std::vector<int> CMessageListView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // selectedRows follows the selection, not the rows: picking row 7 and then row 2 can give 7,
    // 2.
    std::sort(rows.begin(), rows.end());
    return rows;
}

CMessageListDlg::CMessageListDlg(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), list_(new CMessageListView(&rows_, this)) {
    setObjectName(QStringLiteral("messageListPage"));
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { RightClickAt(pos); });
    // A double-click with Ctrl held can leave no row selected; nothing opens then.
    connect(list_, &QTreeView::doubleClicked, this, [this] {
        if (!list_->SelectedRows().empty()) OnEditMessage();
    });
    connect(list_, &CMessageListView::EditRequested, this, &CMessageListDlg::OnEditMessage);
    connect(list_, &CMessageListView::DeleteRequested, this, &CMessageListDlg::OnDeleteMessage);
}

void CMessageListDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    list_->setGeometry(rect());
}

void CMessageListDlg::AddRow(const PageMessage& message, const ListRow& row,
                             const ShownText& content, size_t attachments) {
    rows_.Append(message, row, content, attachments);
}

void CMessageListDlg::Clear() { rows_.Clear(); }

void CMessageListDlg::EndPage() { list_->FitColumnsToContent(); }

int CMessageListDlg::CurrentRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Takes what CurrentRow gave before a reload: -1 does nothing, and row 49 on a page that now has
// 30 rows becomes row 29.
void CMessageListDlg::SetCurrentRow(int row) {
    if (row < 0 || rows_.rowCount() == 0) return;
    const QModelIndex index = rows_.index(std::min(row, rows_.rowCount() - 1), 0);
    list_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void CMessageListDlg::RightClickAt(const QPoint& pos) {
    if (!list_->indexAt(pos).isValid()) return;
    QMenu menu(this);
    QAction* edit = menu.addAction(QString::fromLatin1(res::kEditMessageItem));
    edit->setData(res::ID_EDIT_MESSAGE);
    edit->setEnabled(list_->SelectedRows().size() == 1);
    QAction* del = menu.addAction(QString::fromLatin1(res::kDeleteMessageItem));
    del->setData(res::ID_DELETE_MESSAGE);
    QAction* chosen = frame_.GetPrompter().PopupMenu(menu, list_->viewport()->mapToGlobal(pos));
    // A disabled Edit item does nothing even if the prompter hands it back.
    if (chosen == edit && edit->isEnabled())
        OnEditMessage();
    else if (chosen == del)
        OnDeleteMessage();
}

void CMessageListDlg::OnEditMessage() {
    // Comes before the rows are read: after an outside change the indices would point into a
    // reloaded page.
    if (!frame_.PickStillCurrent(this)) return;
    const std::vector<int> rows = list_->SelectedRows();
    if (rows.empty()) return;
    CMessageEditDlg dlg(frame_, rows_.Message(rows.front()), this);
    frame_.GetPrompter().RunDialog(dlg);
}

void CMessageListDlg::OnDeleteMessage() {
    if (!frame_.PickStillCurrent(this)) return;
    Prompter& prompter = frame_.GetPrompter();
    if (!prompter.AskYesNo(this, QString::fromLatin1(
                                     res::LoadStringRes(res::IDS_CONFIRM_DELETE_MESSAGES))))
        return;
    // Read after the answer; with no row selected by then, nothing is deleted and no change is
    // announced.
    const std::vector<int> rows = list_->SelectedRows();
    if (rows.empty()) return;
    std::vector<int64_t> ids;
    for (int row : rows) ids.push_back(rows_.Message(row).id);
    for (const Outcome& o : DeleteMessages(frame_.ActiveDocument().Db(), ids))
        prompter.Message(this, DisplayText(o.text), BoxIcon::Exclamation);
    // Both panes then show the database's actual state.
    frame_.Messages().Notify(MessagesChange::MessagesDeleted);
}

}  // namespace parvox::ui
