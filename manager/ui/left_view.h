// CLeftView: the folder and contact tree of the left pane. "Folders" with the five folders and
// their counts, "Contacts" with every correspondent except the phone owner's own numbers.
// Selecting a folder or contact emits SelectionChanged (the frame hands it to the message
// pane, which takes the focus unless the user walks the tree by keyboard); a rebuild keeps the
// selected item (or the nearest one) and emits SelectionKept. A contact's context menu deletes
// the contact's messages. GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/database/tree.h"
#include "manager/ui/messages_changed.h"
#include "manager/ui/tree_selection.h"

#include <QIcon>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <vector>

namespace parvox::ui {

class CMainFrame;

class CLeftView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CLeftView(CMainFrame& frame);

    // Colours, indent, item height, the image list, then FillTree.
    void OnInitialUpdate();
    // Rebuilds every item and contact from the database. The same folder, node or contact stays
    // selected, or the nearest one when it went (tree_selection.h); no SelectionChanged, but
    // SelectionKept with what the pane is to show now.
    void FillTree();
    // Rebuilds the tree when the change may have changed its counts or contacts.
    void OnMessagesChanged(MessagesChange change);

    QTreeWidgetItem* FoldersItem() const { return folders_; }
    QTreeWidgetItem* ContactsItem() const { return contactsNode_; }
    // The contact an item stands for, or nullptr for other items.
    const CSmsRecNameList* ContactOf(const QTreeWidgetItem* item) const;
    // The folder an item stands for, or nullptr for other items.
    const FolderEntry* FolderOf(const QTreeWidgetItem* item) const;
    // What an item stands for, and the item standing for a spot (nullptr when there is none).
    TreeSpot SpotOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemAt(const TreeSpot& spot) const;
    // The image list: a closed folder, an open folder, the Folders node, a contact, a selected
    // contact, the Contacts node, the Contacts node's second picture (see kImageIds).
    const QIcon& Image(int index) const { return images_.at(static_cast<size_t>(index)); }

    // Delete Contact: delete the selected contact's messages after a confirmation.
    void OnDeleteContact();
    // The right-click rules at a point of the viewport (also used by the context-menu event).
    void RightClickAt(const QPoint& viewportPos);

    // A widget across the top of the pane, above the items (the search box).
    void SetTopWidget(QWidget* widget);
    // The "Search results (N)" item: made (first in the tree) or renamed, and selected (with
    // `select`) without a selection signal; it stays through rebuilds until removed.
    void ShowSearchItem(const QString& text, bool select = true);
    void RemoveSearchItem();
    QTreeWidgetItem* SearchItem() const { return searchItem_; }
    // Selects the folder or contact of a selection (emitting SelectionChanged); false when the
    // tree has no such item.
    bool SelectSelection(const PaneSelection& selection);

signals:
    // The folder or contact the user selected; never emitted for the two top-level nodes.
    // byKeyboard: selected by the tree's own keys (arrows, Home/End, PageUp/PageDown, typing).
    void SelectionChanged(const PaneSelection& selection, bool byKeyboard);
    // After a rebuild: what the pane shows now. The same folder or contact as before (the pane
    // keeps its page), another one (the nearest to one that went), or no mode (nothing left).
    void SelectionKept(const PaneSelection& selection);
    // The user selected the search results item.
    void SearchItemSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void OnSelChanged(QTreeWidgetItem* current);
    bool OnIconOrLabel(const QTreeWidgetItem* item, const QPoint& viewportPos) const;
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, int image,
                             int selectedImage);

    CMainFrame& frame_;
    std::vector<std::unique_ptr<CSmsRecNameList>> contacts_;  // owned; items point into it
    std::array<QIcon, 7> images_;
    QTreeWidgetItem* folders_ = nullptr;
    QTreeWidgetItem* contactsNode_ = nullptr;
    bool inKeyPress_ = false;  // true while the tree handles a key of its own
    PaneSelection shown_;      // the folder or contact last handed to the pane
    QWidget* top_ = nullptr;
    QTreeWidgetItem* searchItem_ = nullptr;
    QString searchText_;
};

}  // namespace parvox::ui
