// Which tree item stays selected when the tree is rebuilt from the database, and what the
// message pane shows then, as plain rules over the new contact list. Tested directly.
#pragma once

#include "manager/database/pane.h"

#include <cstddef>
#include <string>
#include <vector>

namespace parvox::ui {

// One item of the tree, by what it stands for rather than by its widget item.
struct TreeSpot {
    enum class Kind { Nothing, FoldersNode, Folder, ContactsNode, Contact };
    Kind kind = Kind::Nothing;
    size_t folder = 0;       // Folder: index into kFolders
    std::string address;     // Contact: the contact's address
    size_t contactRow = 0;   // Contact: its row under Contacts
    friend bool operator==(const TreeSpot&, const TreeSpot&) = default;

    static TreeSpot Node(Kind kind) {
        TreeSpot spot;
        spot.kind = kind;
        return spot;
    }
    static TreeSpot FolderAt(size_t index) {
        TreeSpot spot = Node(Kind::Folder);
        spot.folder = index;
        return spot;
    }
    static TreeSpot ContactAt(std::string address, size_t row) {
        TreeSpot spot = Node(Kind::Contact);
        spot.address = std::move(address);
        spot.contactRow = row;
        return spot;
    }
};

// The spot to select after a rebuild whose contacts have these addresses, in tree order: the
// same folder or node; the same contact (at its new row); for a contact that went, the contact
// now in its row, else the last one, else the Contacts node.
TreeSpot SpotAfterRebuild(const TreeSpot& before, const std::vector<std::string>& addresses);

// What the pane shows after the rebuild: the folder or contact at the spot; with a top-level
// node (or nothing) selected, what it showed before while that is still in the tree, else
// nothing.
PaneSelection ShownAfterRebuild(const TreeSpot& after, const PaneSelection& shown,
                                const std::vector<std::string>& addresses);

// The pane's selection for a folder or contact spot; no mode for the others.
PaneSelection SelectionAt(const TreeSpot& spot);

// Whether two selections show the same messages (the same folder, or the same contact).
bool SameSelection(const PaneSelection& a, const PaneSelection& b);

}  // namespace parvox::ui
