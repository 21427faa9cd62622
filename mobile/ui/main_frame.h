// The phone program's main window: the screen-sized frame holding the main form, with the menu
// bar (soft keys "Exit" and "Menu") at the bottom. It routes the commands of the keys, the menu
// and the picture buttons, and runs Backup and Restore. GUI thread only.
#pragma once

#include "mobile/mapi/mapi.h"
#include "mobile/ui/prompter.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>

class QMenu;
class QToolButton;

namespace parvox::mobile {

class CFormScroller;
class CQuendraView;

// What the frame's commands work with.
struct MobileContext {
    mapi::IMessagingSystem& phone;
    Prompter& prompter;
    std::function<int64_t()> now;        // seconds since 1970, for the default backup name
    std::function<void()> onAbout;       // About, handled by the application
};

// The menu bar: two soft keys built from the program's menu-bar template.
class CCommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CCommandBar(QWidget* parent);
    // False when the template or its menu cannot be had.
    bool Create(int templateId);
    QToolButton* LeftKey() const { return left_; }
    QToolButton* RightKey() const { return right_; }
    QMenu* KeyMenu() const { return menu_; }

signals:
    void Command(int id);

private:
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;
    QMenu* menu_ = nullptr;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(MobileContext context);

    // Creates the menu bar and the view; false when the menu bar cannot be made.
    bool Create();
    CQuendraView* View() const { return view_; }
    CCommandBar* CommandBar() const { return bar_; }

    // Dispatches a command id (soft keys, menu, picture buttons).
    void OnCommand(int id);
    void OnBackupMessages();
    void OnRestoreMessages();
    // Destroys the frame's window, which ends the program.
    void OnExit();
    // Plays a rotation of the device: swaps the screen's width and height.
    void Rotate();

private:
    MobileContext context_;
    CQuendraView* view_ = nullptr;
    CFormScroller* scroller_ = nullptr;
    CCommandBar* bar_ = nullptr;
};

}  // namespace parvox::mobile
