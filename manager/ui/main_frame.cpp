#include "manager/ui/main_frame.h"

#include "manager/database/document.h"
#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/drift_in_window.h"
#include "manager/ui/left_view.h"
#include "manager/ui/pane_layout.h"
#include "manager/ui/path_label.h"
#include "manager/ui/prompter.h"
#include "manager/ui/right_view.h"
#include "manager/ui/search_box.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>

namespace parvox::ui {
namespace {

const QString kGeometryKey = QStringLiteral("MainFrame/geometry");
const QString kTreeWidthKey = QStringLiteral("MainFrame/treeWidth");
constexpr int kStartingTreeWidth = 200;
// The window's size on a first start, when the screen has room for it.
constexpr QSize kFirstSize(900, 600);
// Room left around the window for the desktop's frame (title bar, borders), which is not
// known before the window shows.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

}  // namespace

int TreeWidthFromSetting(const QVariant& remembered) {
    bool ok = false;
    const int width = remembered.toInt(&ok);
    // Anything wider than a screen is a damaged setting, not a choice.
    return ok && width > 0 && width <= 4096 ? width : kStartingTreeWidth;
}

QString ActionObjectName(std::string_view menuText) {
    // "Import(&I)" -> "importAction", "Export to Android XML..." -> "exportToAndroidXmlAction".
    QString text = QString::fromLatin1(menuText.data(), static_cast<qsizetype>(menuText.size()));
    if (const qsizetype paren = text.indexOf(u'('); paren >= 0) text.truncate(paren);
    text.remove(u'&').remove(u'.');
    QString name;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString lower = word.toLower();
        name += name.isEmpty() ? lower : lower.left(1).toUpper() + lower.mid(1);
    }
    return name + QStringLiteral("Action");
}

CMainFrame::CMainFrame(CZorbelDoc& doc, Prompter& prompter) : doc_(doc), prompter_(prompter) {
    // The title is the program's name alone, never a document name.
    setWindowTitle(QString::fromLatin1(res::LoadStringRes(res::IDS_APP_TITLE)));
    setWindowIcon(res::LoadIconRes(res::IDR_MAINFRAME));
    BuildMenus();
    BuildStatusBar();
    for (auto [key, step] : {std::pair{QKeySequence(Qt::Key_F6), 1},
                             std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F6), -1}}) {
        (void)step;  // two panes: forward and back both reach the other one
        auto* sc = new QShortcut(key, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, &CMainFrame::SwitchPane);
    }
    resize(kFirstSize);
}

void CMainFrame::BuildMenus() {
    QMenu* menu = nullptr;
    const char* current = nullptr;
    for (const res::MenuItemText& item : res::kMainMenu) {
        if (!current || std::string_view(current) != item.menu) {
            menu = menuBar()->addMenu(QString::fromLatin1(item.menu));
            current = item.menu;
        }
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromLatin1(item.text));
        a->setObjectName(ActionObjectName(item.text));
        a->setData(item.id);
        commands_[item.id] = a;
    }
}

void CMainFrame::BuildStatusBar() {
    statusMessage_ = new QLabel(QString::fromLatin1(res::LoadStringRes(res::IDS_IDLE_MESSAGE)));
    statusBar()->addWidget(statusMessage_, 1);
    // Which file the window works on, left of the key indicators; the title stays the
    // program's name.
    auto* path = new CPathLabel;
    path->setObjectName(QStringLiteral("databasePath"));
    path->SetPath(ShownDatabasePath(doc_.Path()));
    statusBar()->addPermanentWidget(path);
    for (const char* indicator : res::kIndicators) {
        auto* label = new QLabel(QString::fromLatin1(indicator));
        label->setObjectName(QString::fromLatin1(indicator));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 10);
        // The key states cannot be read portably; the indicators show dimmed, as when off.
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
}

QString ShownDatabasePath(const std::string& path) {
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

void CMainFrame::OnInitialUpdate() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    left_ = new CLeftView(*this);
    right_ = new CRightView(*this);
    splitter_->addWidget(left_);
    splitter_->addWidget(right_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    RestoreLayout();
    setCentralWidget(splitter_);
    // The tree reacts to a change before the pane: its rebuild keeps the selection and tells the
    // pane what to reload.
    connect(&messages_, &MessagesNotifier::MessagesChanged, left_, &CLeftView::OnMessagesChanged);
    connect(&messages_, &MessagesNotifier::MessagesChanged, right_,
            &CRightView::OnMessagesChanged);
    connect(left_, &CLeftView::SelectionChanged, right_, &CRightView::ShowSelection);
    connect(left_, &CLeftView::SelectionKept, right_, &CRightView::FollowTree);
    right_->OnInitialUpdate();
    left_->OnInitialUpdate();
    search_ = new CSearchController(*this);
    ChangedElsewhere(doc_.Db(), outside_);  // what the tree was filled from
}

void CMainFrame::RestoreLayout() {
    const QSettings settings;
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        const QRect first =
            FirstWindowGeometry(screen()->availableGeometry(), kFirstSize, kFrameAllowance);
        resize(first.size());
        // move() places the frame, whose size the desktop decides; the allowance stands for it.
        move(first.topLeft() - QPoint(kFrameAllowance.left(), kFrameAllowance.top()));
    }
    // The left column keeps its width (200 pixels at first); the right takes the rest.
    const int tree = TreeWidthFromSetting(settings.value(kTreeWidthKey, kStartingTreeWidth));
    splitter_->setSizes({tree, qMax(200, width() - tree)});
}

void CMainFrame::SaveLayout() const {
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    if (splitter_) settings.setValue(kTreeWidthKey, splitter_->sizes().value(0));
}

void CMainFrame::RefreshFromDatabase() {
    if (!left_ || !right_) return;
    ChangedElsewhere(doc_.Db(), outside_);  // this refresh shows what is there now
    messages_.Notify(MessagesChange::ChangedElsewhere);
}

bool CMainFrame::RepairDrift() {
    const DriftInWindow result = RepairDriftInWindow(*this);
    repairLeft_ = result == DriftInWindow::Failed;
    return result == DriftInWindow::Repaired;
}

bool CMainFrame::CheckOutsideChanges() {
    // While a long command runs the connection is its worker's: not even a look then.
    if (busy_ || !left_ || !right_) return false;
    const bool changed = ChangedElsewhere(doc_.Db(), outside_);
    if (!changed && !repairLeft_) return false;
    // The other program may have written past the triggers.
    if (!RepairDrift() && !changed) return false;
    messages_.Notify(MessagesChange::ChangedElsewhere);
    return true;
}

bool CMainFrame::PickStillCurrent(QWidget* parent) {
    if (!CheckOutsideChanges()) return true;
    prompter_.Message(parent, QString::fromLatin1(res::LoadStringRes(res::IDS_CHANGED_ELSEWHERE)),
                      BoxIcon::Information);
    return false;
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) CheckOutsideChanges();
    return QMainWindow::event(event);
}

QAction* CMainFrame::CommandAction(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void CMainFrame::SwitchPane() {
    if (!left_ || !right_) return;
    QWidget* focus = focusWidget();
    const bool inLeft = focus && (focus == left_ || left_->isAncestorOf(focus));
    if (inLeft)
        right_->FocusCurrentPage();
    else
        left_->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    SaveLayout();
    QMainWindow::closeEvent(event);
}

}  // namespace parvox::ui
