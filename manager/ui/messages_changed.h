// How the panes learn that the database's messages changed: whoever changed them (a command of
// the window, or the check that finds another program's change) emits MessagesChanged with
// what happened. The tree rebuilds itself when its counts or contacts may differ, keeping its
// selection, and tells the pane what to show; after an edit the pane reloads its page itself.
// GUI thread only.
#pragma once

#include <QObject>

namespace parvox::ui {

enum class MessagesChange {
    Imported,          // a whole file went in: new counts
    Edited,            // one text changed: counts stay; the page reloads
    MessagesDeleted,   // rows of the page went: new counts
    ContactDeleted,    // a contact went: new tree, its nearest contact selected
    AllDeleted,        // Delete All: new tree, empty folders
    ChangedElsewhere,  // another program committed: new tree
};

// Whether the tree is rebuilt after a change (its counts or contacts may differ).
constexpr bool TreeChanges(MessagesChange change) { return change != MessagesChange::Edited; }

class MessagesNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Notify(MessagesChange change) { emit MessagesChanged(change); }

signals:
    void MessagesChanged(MessagesChange change);
};

}  // namespace parvox::ui
