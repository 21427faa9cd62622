// CLeftView: the folder and contact tree of the left pane. "Folders" with the five folders and
// their counts, "Contacts" with every correspondent except the phone owner's own numbers.
// Selecting an item shows its messages in the right pane; a contact's context menu deletes the
// contact's messages. GUI thread only.
#pragma once

#include "manager/database/tree.h"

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
    // Rebuilds every item and contact from the database; leaves the right pane alone.
    void FillTree();

    QTreeWidgetItem* FoldersItem() const { return folders_; }
    QTreeWidgetItem* ContactsItem() const { return contactsNode_; }
    // The contact an item stands for, or nullptr for other items.
    const CSmsRecNameList* ContactOf(const QTreeWidgetItem* item) const;
    // The image list: indices 0..6 hold icons 149, 150, 151, 154, 153, 155, 152.
    const QIcon& Image(int index) const { return images_.at(static_cast<size_t>(index)); }

    // Command 32777: delete the selected contact's messages after a confirmation.
    void OnDeleteContact();
    // The right-click rules at a point of the viewport (also used by the context-menu event).
    void RightClickAt(const QPoint& viewportPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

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
};

}  // namespace parvox::ui
