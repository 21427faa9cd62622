// How the panes learn that the database's messages changed: whoever changed them (a command of
// the window, or the check that finds another program's change) emits MessagesChanged with
// what happened, and the tree and the message pane each decide what to reload. GUI thread only.
#pragma once

#include <QObject>

namespace parvox::ui {

enum class MessagesChange {
    Imported,          // a whole file went in: new counts; the pane keeps its page
    Edited,            // one text changed: counts stay; the page reloads
    MessagesDeleted,   // rows of the page went: new counts, the page reloads
    ContactDeleted,    // a contact went: new tree, the pane empties
    AllDeleted,        // Delete All: new tree, the pane empties
    ChangedElsewhere,  // another program committed: new tree, the page reloads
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
