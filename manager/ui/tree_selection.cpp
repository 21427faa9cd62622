/*
 * Carries the tree's selection and the pane's content over a rebuild. SpotAfterRebuild first finds
 * the spot to select; ShownAfterRebuild then takes that spot and turns it into a selection through
 * SelectionAt, or falls back on what was shown.
 */
#include "manager/ui/tree_selection.h"

#include "manager/database/tree.h"

#include <algorithm>

namespace parvox::ui {

TreeSpot SpotAfterRebuild(const TreeSpot& before, const std::vector<std::string>& addresses) {
    if (before.kind != TreeSpot::Kind::Contact) return before;
    TreeSpot after = before;
    // Contacts are matched by address, because rows shift when others come or go.
    const auto same = std::find(addresses.begin(), addresses.end(), before.address);
    if (same != addresses.end()) {
        after.contactRow = static_cast<size_t>(same - addresses.begin());
        return after;
    }
    if (addresses.empty()) return TreeSpot::Node(TreeSpot::Kind::ContactsNode);
    // With three contacts and the last one (row 2) gone, min(2, 1) selects row 1. The empty list
    // has returned above; here its size minus one would wrap around.
    after.contactRow = std::min(before.contactRow, addresses.size() - 1);
    after.address = addresses[after.contactRow];
    return after;
}

PaneSelection SelectionAt(const TreeSpot& spot) {
    PaneSelection sel;
    // A folder index past the end of kFolders leaves the mode at None, like a top-level node.
    if (spot.kind == TreeSpot::Kind::Folder && spot.folder < kFolders.size()) {
        sel.mode = ViewMode::Folder;
        sel.folderPattern = kFolders[spot.folder].pattern;
    } else if (spot.kind == TreeSpot::Kind::Contact) {
        sel.mode = ViewMode::Contact;
        sel.contactAddress = spot.address;
    }
    return sel;
}

PaneSelection ShownAfterRebuild(const TreeSpot& after, const PaneSelection& shown,
                                const std::vector<std::string>& addresses) {
    if (PaneSelection sel = SelectionAt(after); sel.mode != ViewMode::None) return sel;
    // A top-level node selects nothing: the pane keeps its folder or contact while it lasts.
    if (shown.mode == ViewMode::Contact &&
        std::find(addresses.begin(), addresses.end(), shown.contactAddress) == addresses.end())
        return {};
    return shown;
}

// Compares only the field that its mode uses, so counts or data gathered for a search make no
// difference.
bool SameSelection(const PaneSelection& a, const PaneSelection& b) {
    if (a.mode != b.mode) return false;
    switch (a.mode) {
        case ViewMode::None: return true;
        case ViewMode::Contact: return a.contactAddress == b.contactAddress;
        case ViewMode::Folder: return a.folderPattern == b.folderPattern;
        case ViewMode::Search: return a.search == b.search;
    }
    return false;
}

}  // namespace parvox::ui
