// CMainFrame: the PC program's main window. Menu bar, status bar ("Ready", the open database's
// path and the CAP, NUM, SCRL indicators), no toolbar, and a splitter with the tree (left pane)
// and the message pane (right pane). Every other part finds the document, the prompter and the
// messages' change signal here; the frame wires the panes together: the tree's selection to the
// pane, and the change signal to the tree first, then the pane. GUI thread only.
#pragma once

#include "manager/database/data_version.h"
#include "manager/ui/messages_changed.h"

#include <QMainWindow>
#include <QVariant>

#include <map>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QSplitter;

namespace parvox {
class CZorbelDoc;
}

namespace parvox::ui {

class CLeftView;
class CRightView;
class CSearchController;
class Prompter;

// A menu item's object name, from its text: "Import(&I)" gives "importAction".
QString ActionObjectName(std::string_view menuText);
// The database file's path as the status bar shows it: absolute, without "." or "..", links
// resolved when the file exists.
QString ShownDatabasePath(const std::string& path);

// The tree's width from the settings: the remembered one while it is a sensible width, else
// the starting 200 pixels.
int TreeWidthFromSetting(const QVariant& remembered);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CZorbelDoc& doc, Prompter& prompter);

    // Creates the panes at the size and tree width of the last run (the tree starts 200 pixels
    // wide); the tree fills itself. Called once, after construction.
    void OnInitialUpdate();

    CLeftView* LeftPane() const { return left_; }
    CRightView* RightPane() const { return right_; }
    // The search box, Find Messages and the results item.
    CSearchController* Search() const { return search_; }
    QSplitter* Splitter() const { return splitter_; }
    CZorbelDoc& ActiveDocument() const { return doc_; }
    Prompter& GetPrompter() const { return prompter_; }
    // Emits what changed in the messages; the tree and the pane react.
    MessagesNotifier& Messages() { return messages_; }

    // The menu action of a command id (resource.h), or nullptr.
    QAction* CommandAction(int id) const;
    QLabel* StatusMessage() const { return statusMessage_; }

    // True while a long command runs (RunInWindow holds back the user's input then); the frame
    // refuses the outside-change check and closing.
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    // How long a long command runs before its progress dialog appears (500 ms).
    int ProgressDelayMs() const { return progressDelayMs_; }
    void SetProgressDelayMs(int ms) { progressDelayMs_ = ms; }

    // F6 (forward) and Shift+F6: the focus goes to the other pane.
    void SwitchPane();

    // Another program (a `parvox import`, a second window) may change the database while the
    // window is open. These rebuild the tree and reload the pane's page then, as after an own
    // import, so the counts and the page agree with the file again.
    // Rebuilds the tree and reloads the page now.
    void RefreshFromDatabase();
    // The consistency check of the tallies and the search index and its repair
    // (drift_in_window.h): at open, and from CheckOutsideChanges. A repair the file could not
    // take is tried again at the next look. True when something was rebuilt.
    bool RepairDrift();
    // Refreshes when another program committed since the window last looked, or a repair was
    // left to try again and now rebuilt something; true if so. What the other program left
    // behind past the triggers is rebuilt first. Asked when the window is activated and before
    // each command; never while a long command runs (the connection is the command's then).
    bool CheckOutsideChanges();
    // For commands on the rows or the contact the user picked: true when they may go on. After
    // an outside change the picked rows are gone from the refreshed page, so the user is told
    // and chooses again.
    bool PickStillCurrent(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    // The window's size and place and the tree's width, kept in the settings across runs.
    void RestoreLayout();
    void SaveLayout() const;

    CZorbelDoc& doc_;
    Prompter& prompter_;
    std::map<int, QAction*> commands_;
    QLabel* statusMessage_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CLeftView* left_ = nullptr;
    CRightView* right_ = nullptr;
    CSearchController* search_ = nullptr;
    MessagesNotifier messages_;
    bool busy_ = false;
    int progressDelayMs_ = 500;
    DataVersionWatch outside_;
    bool repairLeft_ = false;  // the last repair failed: try again at the next look
};

}  // namespace parvox::ui
