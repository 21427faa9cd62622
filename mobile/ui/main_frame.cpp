/*
 * Builds the phone's main window and routes its commands. CCommandBar turns a menu-bar template
 * into two soft keys and a pop-up, and reports keys and menu items alike through its Command
 * signal; CMainFrame connects that signal to OnCommand, which picks the action by id. The
 * constructor only stores the context: Create must run and succeed before the bar and the view can
 * be used. The frame's size follows the global screen size, which Rotate swaps before laying the
 * form out again.
 */
#include "mobile/ui/main_frame.h"

#include "mobile/resources/menus.h"
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/quendra_view.h"
#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace parvox::mobile {

namespace {

QString Str(int id) { return QString::fromStdString(LoadResourceString(id)); }

}  // namespace

CCommandBar::CCommandBar(QWidget* parent) : QWidget(parent) {}

bool CCommandBar::Create(int templateId) {
    const MenuBarTemplate* bar = LoadMenuBarTemplate(templateId);
    // The layout and the keys array below are made for exactly two keys.
    if (!bar || bar->keys.size() != 2) return false;
    const std::vector<PopupData>& menu = LoadMenuData(bar->menu);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* keys[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        const SoftKeyData& key = bar->keys[i];
        auto* button = new QToolButton(this);
        button->setText(Str(key.labelString));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        SetControlId(button, key.command);
        if (key.dropDown) {
            // The index comes from the template, so it is checked before it selects a pop-up.
            // Leaving here drops nothing: the widgets made so far are children of the bar and go
            // with it.
            if (key.popup < 0 || static_cast<size_t>(key.popup) >= menu.size()) return false;
            menu_ = new QMenu(this);
            for (const MenuItemData& item : menu[static_cast<size_t>(key.popup)].items) {
                QAction* action = menu_->addAction(QString::fromUtf8(item.text));
                action->setData(item.command);
                // Copied into an int so that the lambda, which runs long after the loop, holds the
                // value and no reference to template data.
                const int command = item.command;
                connect(action, &QAction::triggered, this, [this, command] { emit Command(command); });
            }
            // The menu opens upward from the soft key, at the screen's right edge.
            connect(button, &QToolButton::clicked, this, [this, button] {
                // Lines up the menu's right edge with the key's and its bottom with the key's top.
                // For a key 120 wide and a menu of 90 x 60 the menu starts at (30, -60) relative
                // to the key.
                const QSize size = menu_->sizeHint();
                menu_->popup(button->mapToGlobal(
                    QPoint(button->width() - size.width(), -size.height())));
            });
        } else {
            const int command = key.command;
            connect(button, &QToolButton::clicked, this, [this, command] { emit Command(command); });
        }
        layout->addWidget(button);
        keys[i] = button;
    }
    // Set only once both keys exist, so after a failed Create the two accessors still return null.
    left_ = keys[0];
    right_ = keys[1];
    return true;
}

CMainFrame::CMainFrame(MobileContext context) : context_(std::move(context)) {}

bool CMainFrame::Create() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("CommandBar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar_ = new CCommandBar(toolbar);
    // On failure the frame is left without a view; the toolbar, already a child of the frame, is
    // freed with it.
    if (!bar_->Create(IDR_MAINFRAME)) return false;
    SetControlId(toolbar, ID_COMMAND_BAR);
    bar_->setFixedHeight(ScaleY(26));
    // The Menu key's pop-up is a window of its own, which takes no font from the bar: both get
    // the scaled one.
    const QFont keys = FontWithCellHeight(bar_->font(), ScaleY(15));
    bar_->setFont(keys);
    if (bar_->KeyMenu()) bar_->KeyMenu()->setFont(keys);
    toolbar->addWidget(bar_);
    addToolBar(Qt::BottomToolBarArea, toolbar);
    connect(bar_, &CCommandBar::Command, this, &CMainFrame::OnCommand);

    view_ = new CQuendraView(this);
    scroller_ = new CFormScroller(view_, this);
    setCentralWidget(scroller_);
    // Called only when the view sits in its scroller and the scroller in the frame.
    view_->OnInitialUpdate();
    // The keyboard starts on the first row, as the phone's form does.
    view_->Control(IDC_BACKUP)->setFocus(Qt::OtherFocusReason);

    // Ctrl+R plays turning the phone.
    auto* rotate = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    connect(rotate, &QShortcut::activated, this, &CMainFrame::Rotate);

    setWindowTitle(Str(AFX_IDS_APP_TITLE));
    setWindowIcon(LoadProgramIcon());
    const ScreenSize screen = CurrentScreenSize();
    // A fixed size keeps the user from resizing the window; Rotate is what changes it here.
    setFixedSize(screen.width, screen.height);
    return true;
}

// Ids without a case are ignored.
void CMainFrame::OnCommand(int id) {
    switch (id) {
        case ID_MENU_EXIT: OnExit(); break;
        case ID_BACKUP_MESSAGES: OnBackupMessages(); break;
        case ID_RESTORE_MESSAGES: OnRestoreMessages(); break;
        case ID_APP_ABOUT:
            // Calling an empty std::function throws, so About does nothing when no handler was
            // given.
            if (context_.onAbout) context_.onAbout();
            break;
        default: break;
    }
}

void CMainFrame::OnExit() { close(); }

// Turns 240 x 320 into 320 x 240, and a second call turns it back. The new screen size is stored
// before the window is resized, so layout code running during the resize already sees it. On a
// square screen the resize changes nothing, and the explicit calls below do the work. The null
// checks cover a frame whose Create did not get as far as the view.
void CMainFrame::Rotate() {
    const ScreenSize screen = CurrentScreenSize();
    SetScreenSize({screen.height, screen.width});
    setFixedSize(screen.height, screen.width);
    // A frame whose size did not change still lays out for the new screen.
    if (scroller_) scroller_->FitView();
    if (view_) view_->OnSize();
}

}  // namespace parvox::mobile
