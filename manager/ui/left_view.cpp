/*
 * Shows the folders and contacts as a tree and turns the user's choice into a PaneSelection.
 * FillTree rebuilds everything from the database: it remembers the current item as a TreeSpot,
 * clears the items, loads them again and selects the matching one. A choice travels from
 * currentItemChanged to OnSelChanged, which emits SelectionChanged or SearchItemSelected; rebuilds
 * and changes to the search item run with signals blocked so as not to pass for one. Items hold
 * numbers, not pointers, into contacts_ and kFolders, and ContactOf and FolderOf turn them back.
 */
#include "manager/ui/left_view.h"

#include "manager/database/changes.h"
#include "manager/database/document.h"
#include "manager/database/edits.h"
#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/display_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace parvox::ui {
namespace {

// Counting from 1 leaves 0 free for items without the data, since an invalid QVariant converts to
// 0.
constexpr int kContactRole = Qt::UserRole + 1;  // index into the owned contacts, +1
constexpr int kFolderRole = Qt::UserRole + 2;   // index into kFolders, +1
constexpr int kItemHeight = 25;
const QColor kBackground(194, 207, 229);

// The images in the image list's order.
constexpr std::array<int, 7> kImageIds = {res::IDI_FOLDER,  res::IDI_FOLDER_OPEN,
                                          res::IDI_FOLDERS, res::IDI_CONTACT,
                                          res::IDI_CONTACT_SELECTED, res::IDI_CONTACTS_ROOT,
                                          res::IDI_CONTACTS};
// Each value is a position in kImageIds and so in images_: kContact, 3, is IDI_CONTACT. Reordering
// one list without the other shows wrong images.
enum Image { kFolder = 0, kFolderOpen = 1, kFoldersImage = 2, kContact = 3, kContactSel = 4,
             kContactsImage = 5 };

// Every item is 25 pixels high; widths stay the style's.
class ItemHeight : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
};

}  // namespace

CLeftView::CLeftView(CMainFrame& frame) : frame_(frame) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new ItemHeight(this));
    // Uniform heights let Qt measure one row for all, which holds because ItemHeight gives each
    // item the same height.
    setUniformRowHeights(true);
    setFrameShape(QFrame::StyledPanel);
    // Long contact texts scroll sideways instead of being cut short.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
}

void CLeftView::OnInitialUpdate() {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kBackground);
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    setIndentation(5);
    setIconSize(QSize(20, 20));
    // The images must be loaded before FillTree, since AddItem builds each icon from them.
    for (size_t i = 0; i < kImageIds.size(); ++i) images_[i] = res::LoadIconRes(kImageIds[i]);
    FillTree();
}

QTreeWidgetItem* CLeftView::AddItem(QTreeWidgetItem* parent, const QString& text, int image,
                                    int selectedImage) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    // The selected image shows while the item is selected.
    QIcon icon;
    // Copying the pixmap at each size puts both images into one QIcon under separate modes, so the
    // view switches between them by itself as the selection moves.
    for (const QSize& size : Image(image).availableSizes())
        icon.addPixmap(Image(image).pixmap(size), QIcon::Normal);
    for (const QSize& size : Image(selectedImage).availableSizes())
        icon.addPixmap(Image(selectedImage).pixmap(size), QIcon::Selected);
    item->setIcon(0, icon);
    return item;
}

void CLeftView::FillTree() {
    // Both must be read while the old items exist. The results item has no TreeSpot of its own,
    // hence the separate flag.
    const TreeSpot before = SpotOf(currentItem());
    const bool searchWasCurrent = searchItem_ && currentItem() == searchItem_;
    {
        // Items go first, so no item ever points at a deleted contact; emptying the tree is no
        // selection by the user.
        const QSignalBlocker block(this);
        clear();
        // clear() has deleted these items, and the null pointers tell ContactOf, FolderOf and
        // ItemAt that there is no tree, also after a failed load below.
        folders_ = contactsNode_ = searchItem_ = nullptr;
    }
    contacts_.clear();

    Outcome failure;
    const auto tree = LoadTree(frame_.ActiveDocument().Db(), &failure);
    if (!tree) {
        // A database that failed to open has said why at start; the empty tree is its echo.
        if (!frame_.ActiveDocument().OpenOutcome())
            frame_.GetPrompter().Message(this, DisplayText(failure.text), BoxIcon::Exclamation);
        // searchText_ and shown_ are left alone, so the next load that works brings the results
        // item back and knows what the pane shows.
        return;
    }
    QSignalBlocker block(this);
    folders_ = AddItem(nullptr, QString::fromLatin1(res::kFoldersItem), kFoldersImage,
                       kFoldersImage);
    for (size_t i = 0; i < kFolders.size(); ++i) {
        QTreeWidgetItem* item =
            AddItem(folders_, DisplayText(FolderItemText(kFolders[i], tree->folderCounts[i])),
                    kFolder, kFolderOpen);
        item->setData(0, kFolderRole, static_cast<qulonglong>(i + 1));
    }
    contactsNode_ = AddItem(nullptr, QString::fromLatin1(res::kContactsItem), kContactsImage,
                            kContactsImage);
    for (const CSmsRecNameList& contact : tree->contacts) {
        // Each contact has its own allocation, so the pointers ContactOf returns survive the
        // vector's growth and end only with the next rebuild.
        contacts_.push_back(std::make_unique<CSmsRecNameList>(contact));
        QTreeWidgetItem* item = AddItem(contactsNode_, DisplayText(contact.DisplayTextAnsi()),
                                        kContact, kContactSel);
        // The size after the push is the index plus one: the first contact stores 1 and ContactOf
        // reads contacts_[0].
        item->setData(0, kContactRole, static_cast<qulonglong>(contacts_.size()));
    }
    folders_->setExpanded(true);
    contactsNode_->setExpanded(true);

    std::vector<std::string> addresses;
    addresses.reserve(contacts_.size());
    for (const auto& contact : contacts_) addresses.push_back(contact->Address());
    // `addresses` runs in the order of the contact rows, so a position in it is also a child row
    // for ItemAt. shown_ is worked out apart from the selected spot, since the two may differ:
    // choosing a top-level node leaves the pane's page in place.
    const TreeSpot after = SpotAfterRebuild(before, addresses);
    shown_ = ShownAfterRebuild(after, shown_, addresses);
    if (QTreeWidgetItem* item = ItemAt(after)) {
        setCurrentItem(item);  // signals blocked: no new selection by the user
        scrollToItem(item);
    }
    // The results item stays through rebuilds, selected again when it was.
    if (!searchText_.isEmpty()) ShowSearchItem(searchText_, searchWasCurrent);
    // ShowSearchItem's own blocker, if it ran, restored the blocked state it found, so signals are
    // still off here; without this line the emit would be lost.
    block.unblock();
    emit SelectionKept(shown_);
}

// A spot names a folder by index and a contact by address and row, so it outlives the items, which
// a rebuild deletes.
TreeSpot CLeftView::SpotOf(const QTreeWidgetItem* item) const {
    using Kind = TreeSpot::Kind;
    if (!item) return {};
    if (item == folders_) return TreeSpot::Node(Kind::FoldersNode);
    if (item == contactsNode_) return TreeSpot::Node(Kind::ContactsNode);
    if (const FolderEntry* folder = FolderOf(item))
        return TreeSpot::FolderAt(static_cast<size_t>(folder - kFolders.data()));
    if (const CSmsRecNameList* contact = ContactOf(item))
        return TreeSpot::ContactAt(contact->Address(),
                                   static_cast<size_t>(contactsNode_->indexOfChild(
                                       const_cast<QTreeWidgetItem*>(item))));  // Qt: not const
    return {};
}

QTreeWidgetItem* CLeftView::ItemAt(const TreeSpot& spot) const {
    using Kind = TreeSpot::Kind;
    switch (spot.kind) {
        case Kind::Nothing: return nullptr;
        case Kind::FoldersNode: return folders_;
        case Kind::ContactsNode: return contactsNode_;
        case Kind::Folder:
            return folders_ ? folders_->child(static_cast<int>(spot.folder)) : nullptr;
        case Kind::Contact:
            return contactsNode_ ? contactsNode_->child(static_cast<int>(spot.contactRow))
                                 : nullptr;
    }
    return nullptr;
}

// The margin keeps the rows clear of the widget, which lies inside the frame: with a frame of 1
// and a view 200 wide it starts at 1 and is 198 wide.
void CLeftView::SetTopWidget(QWidget* widget) {
    top_ = widget;
    top_->setParent(this);
    setViewportMargins(0, top_->sizeHint().height(), 0, 0);
    top_->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(),
                      top_->sizeHint().height());
    top_->show();
}

void CLeftView::updateGeometries() {
    QTreeWidget::updateGeometries();
    // The tree sets the margins for its (hidden) header: the top widget keeps its room.
    if (top_) setViewportMargins(0, top_->sizeHint().height(), 0, 0);
}

void CLeftView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    if (top_)
        top_->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(),
                          top_->sizeHint().height());
}

// Sets the text of the results item, making it as the first top-level item when there is none. The
// text is also kept in searchText_, from which FillTree makes the item anew after a rebuild.
// Selecting it here emits nothing, so no SearchItemSelected follows.
void CLeftView::ShowSearchItem(const QString& text, bool select) {
    const QSignalBlocker block(this);
    searchText_ = text;
    if (!searchItem_) {
        searchItem_ = new QTreeWidgetItem;
        insertTopLevelItem(0, searchItem_);
        searchItem_->setIcon(0, Image(kFoldersImage));
    }
    searchItem_->setText(0, text);
    searchItem_->setToolTip(0, text);  // the filters may run past a narrow tree
    if (!select) return;
    setCurrentItem(searchItem_);
    scrollToItem(searchItem_);
}

void CLeftView::RemoveSearchItem() {
    const QSignalBlocker block(this);
    searchText_.clear();
    // Deleting the item takes it out of the tree, and deleting null does nothing. If it was
    // current, Qt may make another item current, which the blocker keeps from counting as a
    // choice.
    delete searchItem_;
    searchItem_ = nullptr;
}

// Makes the folder or contact of the selection current, and returns false when the tree has none,
// as for the None and Search modes.
bool CLeftView::SelectSelection(const PaneSelection& selection) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItem* node : {folders_, contactsNode_}) {
        for (int i = 0; node && !found && i < node->childCount(); ++i) {
            QTreeWidgetItem* item = node->child(i);
            const FolderEntry* folder = FolderOf(item);
            const CSmsRecNameList* contact = ContactOf(item);
            if ((selection.mode == ViewMode::Folder && folder &&
                 selection.folderPattern == folder->pattern) ||
                (selection.mode == ViewMode::Contact && contact &&
                 selection.contactAddress == contact->Address()))
                found = item;
        }
    }
    if (!found) return false;
    // Qt signals no change when the item is already current, so the selection is announced by
    // hand; setCurrentItem then adds no second signal.
    if (currentItem() == found) OnSelChanged(found);
    setCurrentItem(found);
    return true;
}

const CSmsRecNameList* CLeftView::ContactOf(const QTreeWidgetItem* item) const {
    if (!item || !contactsNode_ || item->parent() != contactsNode_) return nullptr;
    const qulonglong n = item->data(0, kContactRole).toULongLong();
    return n >= 1 && n <= contacts_.size() ? contacts_[n - 1].get() : nullptr;
}

const FolderEntry* CLeftView::FolderOf(const QTreeWidgetItem* item) const {
    if (!item || !folders_ || item->parent() != folders_) return nullptr;
    const qulonglong n = item->data(0, kFolderRole).toULongLong();
    return n >= 1 && n <= kFolders.size() ? &kFolders[n - 1] : nullptr;
}

void CLeftView::OnSelChanged(QTreeWidgetItem* current) {
    // A top-level node selects nothing: the pane keeps its page.
    PaneSelection selection;
    if (const CSmsRecNameList* contact = ContactOf(current)) {
        selection.mode = ViewMode::Contact;
        selection.contactAddress = contact->Address();
    } else if (const FolderEntry* folder = FolderOf(current)) {
        selection.mode = ViewMode::Folder;
        selection.folderPattern = folder->pattern;
    } else {
        // The first test matters without a results item: current and searchItem_ may then both be
        // null and compare equal.
        if (current && current == searchItem_) emit SearchItemSelected();
        return;
    }
    // Set before the signal, so a rebuild started by a receiver already works from the new
    // selection.
    shown_ = selection;
    emit SelectionChanged(selection, inKeyPress_);
}

void CLeftView::OnMessagesChanged(MessagesChange change) {
    if (TreeChanges(change)) FillTree();
}

bool CLeftView::OnIconOrLabel(const QTreeWidgetItem* item, const QPoint& pos) const {
    const QRect cell = visualItemRect(item);
    if (!cell.contains(pos)) return false;
    // Icon, then the label: the cell's margins, the icon, and the text's advance.
    constexpr int kMargin = 4;
    // A cell starting at 10 with a 20 pixel icon and a text 80 wide ends at 10 + 4 + 20 + 4 + 80 +
    // 4 = 122; a press at 122 counts, one at 123 does not.
    const int right = cell.left() + kMargin + iconSize().width() + kMargin +
                      fontMetrics().horizontalAdvance(item->text(0)) + kMargin;
    return pos.x() <= right;
}

void CLeftView::keyPressEvent(QKeyEvent* event) {
    // A selection made by walking the tree keeps the focus here, so the next key walks on.
    const QScopedValueRollback walking(inKeyPress_, true);
    QTreeWidget::keyPressEvent(event);
}

void CLeftView::mousePressEvent(QMouseEvent* event) {
    // A right press selects only on the icon or label; the context-menu event decides.
    if (event->button() == Qt::RightButton) {
        // The base class never sees this press, so it cannot move the current item before
        // RightClickAt has looked at the point.
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key acts on the selected item, at its place.
        if (QTreeWidgetItem* item = currentItem(); ContactOf(item)) {
            QMenu menu(this);
            QAction* del = menu.addAction(QString::fromLatin1(res::kDeleteContactItem));
            del->setData(res::ID_DELETE_CONTACT);
            const QPoint at = viewport()->mapToGlobal(visualItemRect(item).center());
            if (frame_.GetPrompter().PopupMenu(menu, at) == del) OnDeleteContact();
        }
        return;
    }
    RightClickAt(event->pos());
}

void CLeftView::RightClickAt(const QPoint& pos) {
    // The item of the row under the point, wherever in the row's width the point lies.
    QTreeWidgetItem* item = itemAt(QPoint(header()->sectionViewportPosition(0) + 1, pos.y()));
    if (item && OnIconOrLabel(item, pos)) setCurrentItem(item);
    if (!ContactOf(item)) return;
    QMenu menu(this);
    QAction* del = menu.addAction(QString::fromLatin1(res::kDeleteContactItem));
    del->setData(res::ID_DELETE_CONTACT);
    if (frame_.GetPrompter().PopupMenu(menu, viewport()->mapToGlobal(pos)) == del)
        OnDeleteContact();
}

void CLeftView::OnDeleteContact() {
    if (!frame_.PickStillCurrent(this)) return;
    Prompter& prompter = frame_.GetPrompter();
    const CSmsRecNameList* contact = ContactOf(currentItem());
    if (!contact) return;
    const std::string address = contact->Address();  // the contact goes with the rebuild
    CSqliteDb& db = frame_.ActiveDocument().Db();
    // The question tells what goes beyond the conversation (its messages in Deleted Items).
    const auto planned = CountContactDeletion(db, address);
    if (!planned) {
        prompter.Message(this, DisplayText(ErrorOccurred(db).text), BoxIcon::Exclamation);
        return;
    }
    if (!prompter.AskYesNo(this, DisplayText(DeleteContactQuestion(*planned)))) return;
    // Each outcome that comes back is boxed as a failure; with none the loop shows nothing. The
    // notice below goes out in either case.
    for (const Outcome& o : DeleteContactMessages(db, address))
        prompter.Message(this, DisplayText(o.text), BoxIcon::Exclamation);
    frame_.Messages().Notify(MessagesChange::ContactDeleted);
}

}  // namespace parvox::ui
