// The main window as the user sees it: title, soft keys and menu, the form's texts, its layout
// at two devices, image lists across rotation, the pressed look, Exit and About.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/about_dialog.h"
#include "mobile/ui/form_layout.h"
#include "mobile/ui/main_frame.h"
#include "mobile/ui/prompter.h"
#include "mobile/ui/quendra_app.h"
#include "mobile/ui/quendra_view.h"
#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"
#include "scripted_prompter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

using namespace mobile;

class MainWindowTest : public ::testing::Test {
protected:
    // Plays a device and starts the program on it.
    void Start(int width, int height, int dpi) {
        SetLogicalDpi({dpi, dpi});
        SetScreenSize({width, height});
        app_ = std::make_unique<CQuendraApp>(*phone_, prompter_, [] { return int64_t{0}; });
        ASSERT_TRUE(app_->InitInstance());
        QApplication::processEvents();
    }
    void TearDown() override {
        app_.reset();
        SetLogicalDpi({96, 96});
        SetScreenSize({240, 320});
    }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    CQuendraView& View() { return *Frame().View(); }
    QRect Geometry(int id) { return View().Control(id)->geometry(); }
    QString Text(int id) { return static_cast<QLabel*>(View().Control(id))->text(); }

    std::unique_ptr<mapi::EmulatedPhone> phone_ = mapi::EmulatedPhone::InMemory();
    ScriptedPrompter prompter_;
    std::unique_ptr<CQuendraApp> app_;
};

TEST_F(MainWindowTest, ShowsTitleSoftKeysAndExactlyTheThreeMenuItems) {
    Start(240, 320, 96);
    EXPECT_EQ(Frame().windowTitle(), "Tessaly Parvox");
    EXPECT_EQ(Frame().size(), QSize(240, 320));
    CCommandBar* bar = Frame().CommandBar();
    EXPECT_EQ(bar->LeftKey()->text(), "Exit");
    EXPECT_EQ(bar->RightKey()->text(), "Menu");
    // The menu bar is at the bottom of the screen, below the form.
    EXPECT_GE(bar->mapTo(&Frame(), QPoint(0, 0)).y(), View().geometry().bottom());
    QStringList items;
    QList<int> commands;
    for (QAction* a : bar->KeyMenu()->actions()) {
        items << a->text();
        commands << a->data().toInt();
    }
    EXPECT_EQ(items, (QStringList{"&Backup Messages", "&Restore Messages", "About"}));
    EXPECT_EQ(commands, (QList<int>{32786, 32787, 57664}));
    // The Menu key opens it upward, above the menu bar.
    bar->RightKey()->click();
    ASSERT_TRUE(bar->KeyMenu()->isVisible());
    EXPECT_LE(bar->KeyMenu()->geometry().bottom(), bar->RightKey()->mapToGlobal(QPoint(0, 0)).y());
    bar->KeyMenu()->hide();
}

TEST_F(MainWindowTest, FormShowsItsTextsAndSeparators) {
    Start(240, 320, 96);
    EXPECT_EQ(Text(IDC_BRAND), "Tessaly");
    EXPECT_EQ(Text(IDC_TITLE), "Parvox");
    EXPECT_EQ(Text(IDC_BACKUP_CAPTION), "Backup SMS");
    EXPECT_EQ(Text(IDC_BACKUP_TEXT), "Backup mobile phone SMS and transfer to pc");
    EXPECT_EQ(Text(IDC_RESTORE_CAPTION), "Restore SMS");
    EXPECT_EQ(Text(IDC_RESTORE_TEXT), "Restore SMS from bak file to mobile phone  ");
    EXPECT_EQ(Text(IDC_EXIT_CAPTION), "EXIT");
    EXPECT_EQ(Text(IDC_FOOTER).toStdString(), ProductAddress());
    EXPECT_TRUE(static_cast<QLabel*>(View().Control(IDC_TITLE))->font().bold());
    EXPECT_TRUE(static_cast<QLabel*>(View().Control(IDC_BACKUP_CAPTION))->font().bold());
    EXPECT_EQ(static_cast<QLabel*>(View().Control(IDC_FOOTER))->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    for (int id : {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4}) {
        auto* line = static_cast<CStretchedBitmap*>(View().Control(id));
        EXPECT_EQ(line->Bitmap(), IDB_LINE);
        // A one-pixel grey rule across the whole separator.
        const QImage shot = line->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(200, 1));
        const QColor left = shot.pixelColor(0, 0), right = shot.pixelColor(199, 0);
        EXPECT_EQ(left, right);
        EXPECT_EQ(left.red(), left.blue());
        EXPECT_LT(left.red(), 224);
    }
}

TEST_F(MainWindowTest, SmallScreenAt96DpiPlacesTheControlsToThePixel) {
    Start(240, 320, 96);
    EXPECT_EQ(Geometry(IDC_BRAND).top(), 0);
    EXPECT_EQ(Geometry(IDC_LINE1).left(), 20);
    for (int id : {IDC_BACKUP, IDC_RESTORE, IDC_EXIT}) {
        EXPECT_EQ(Geometry(id).size(), QSize(64, 64));
        EXPECT_EQ(Geometry(id).left(), 20);
    }
    for (int id : {IDC_BACKUP_CAPTION, IDC_RESTORE_CAPTION, IDC_EXIT_CAPTION})
        EXPECT_EQ(Geometry(id).left(), 89);
    EXPECT_EQ(View().ButtonImages(IDC_BACKUP)->ImageSize(), QSize(64, 64));
}

TEST_F(MainWindowTest, BigScreenAt192DpiStretchesThe72PixelStrips) {
    Start(480, 800, 192);
    EXPECT_EQ(Geometry(IDC_BRAND).top(), 36);
    for (int id : {IDC_BACKUP, IDC_RESTORE, IDC_EXIT}) {
        EXPECT_EQ(Geometry(id).size(), QSize(144, 144));
        const ImageList* images = View().ButtonImages(id);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->ImageSize(), QSize(144, 144));
        EXPECT_EQ(images->Count(), 2);
    }
    EXPECT_EQ(Geometry(IDC_FOOTER).top(), Geometry(IDC_LINE4).bottom() + 1 + 40);
    // The 72-pixel strip doubled, not the 64-pixel one: the pressed frame hugs the cell's edge.
    const QImage pressed = View().ButtonImages(IDC_BACKUP)->Image(1);
    EXPECT_EQ(pressed.pixelColor(2, 72), pressed.pixelColor(141, 72));
    EXPECT_NE(pressed.pixelColor(2, 72), QColor(Qt::white));
}

TEST_F(MainWindowTest, ImageListsReloadOnlyWhenTheScreenHeightChanges) {
    Start(480, 640, 96);
    EXPECT_EQ(View().ImageListLoads(), 1);
    Frame().Rotate();  // 640 x 480
    QApplication::processEvents();
    EXPECT_EQ(CurrentScreenSize().width, 640);
    EXPECT_EQ(View().ImageListLoads(), 2);
    EXPECT_EQ(Geometry(IDC_BACKUP).left(), (640 - 200) / 2);
    // A size change with the same screen height lays out again but loads nothing.
    View().resize(View().width() - 10, View().height() - 10);
    QApplication::processEvents();
    EXPECT_EQ(View().ImageListLoads(), 2);
    EXPECT_EQ(Geometry(IDC_BACKUP).left(), (640 - 200) / 2);
}

TEST_F(MainWindowTest, AFormTallerThanTheLandscapeScreenScrollsInsteadOfHidingExit) {
    Start(240, 320, 96);
    auto* scroller = qobject_cast<QScrollArea*>(Frame().centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
    Frame().Rotate();  // 320 x 240: the form needs 263 pixels
    QApplication::processEvents();
    EXPECT_EQ(View().height(), View().ContentHeight());
    EXPECT_EQ(View().ContentHeight(), Geometry(IDC_FOOTER).bottom() + 1);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    scroller->ensureWidgetVisible(View().Control(IDC_EXIT));
    EXPECT_GE(scroller->verticalScrollBar()->value(), 1);
}

TEST_F(MainWindowTest, PictureButtonShowsImageOneWhilePressed) {
    Start(240, 320, 96);
    auto* button = static_cast<QAbstractButton*>(View().Control(IDC_RESTORE));
    const ImageList* images = View().ButtonImages(IDC_RESTORE);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32),
              images->Image(0).convertToFormat(QImage::Format_RGB32));
    button->setDown(true);
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32),
              images->Image(1).convertToFormat(QImage::Format_RGB32));
    button->setDown(false);
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32),
              images->Image(0).convertToFormat(QImage::Format_RGB32));
}

TEST_F(MainWindowTest, ExitSoftKeyAndExitPictureEndTheProgram) {
    Start(240, 320, 96);
    ASSERT_TRUE(Frame().isVisible());
    Frame().CommandBar()->LeftKey()->click();
    EXPECT_FALSE(Frame().isVisible());

    Start(240, 320, 96);
    ASSERT_TRUE(Frame().isVisible());
    static_cast<QAbstractButton*>(View().Control(IDC_EXIT))->click();
    EXPECT_FALSE(Frame().isVisible());
}

// Each row is one target: a tap on a caption, a description or the room beside the picture
// acts as the picture button; a tap that leaves the row before it ends does nothing.
TEST_F(MainWindowTest, ATapAnywhereOnARowActsAsItsButton) {
    Start(240, 320, 96);
    const struct {
        int control;
        size_t fileDialogs;  // Backup asks for a file to save, Restore for one to open
    } taps[] = {{IDC_BACKUP_CAPTION, 1}, {IDC_BACKUP_TEXT, 2}, {IDC_RESTORE_CAPTION, 3},
                {IDC_RESTORE_TEXT, 4}};
    for (const auto& tap : taps) {
        QWidget* label = View().Control(tap.control);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
        EXPECT_EQ(prompter_.fileRequests.size(), tap.fileDialogs) << tap.control;
    }
    ASSERT_EQ(prompter_.fileRequests.size(), 4u);
    EXPECT_EQ(prompter_.fileRequests[0].title, "Select Save Path.");
    EXPECT_EQ(prompter_.fileRequests[2].title, "Select File Path.");
    // Between the picture and the caption.
    const QRect backup = Geometry(IDC_BACKUP);
    QTest::mouseClick(&View(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(backup.right() + 2, backup.center().y()));
    EXPECT_EQ(prompter_.fileRequests.size(), 5u);
    // Pressed on a caption, let go below the form's rows: nothing.
    QWidget* caption = View().Control(IDC_RESTORE_CAPTION);
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, caption->rect().center());
    EXPECT_TRUE(static_cast<QAbstractButton*>(View().Control(IDC_RESTORE))->isDown());
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(5, Geometry(IDC_FOOTER).bottom()));
    EXPECT_FALSE(static_cast<QAbstractButton*>(View().Control(IDC_RESTORE))->isDown());
    EXPECT_EQ(prompter_.fileRequests.size(), 5u);
    // EXIT ends the program.
    QWidget* exit = View().Control(IDC_EXIT_CAPTION);
    QTest::mouseClick(exit, Qt::LeftButton, Qt::NoModifier, exit->rect().center());
    EXPECT_FALSE(Frame().isVisible());

    // The rule: the rows and which one a point falls in.
    const auto rows = FormRows(LayoutMainForm(240, 320, {96, 96}));
    ASSERT_EQ(rows.size(), 3u);
    // One column: every row as wide as the widest (the descriptions reach 229).
    EXPECT_EQ(rows[0].rect, (Rect{20, 43, 229, 107}));
    EXPECT_EQ(rows[2].rect, (Rect{20, 185, 229, 249}));
    EXPECT_EQ(RowAt(rows, 150, 90), IDC_BACKUP);  // on the description
    EXPECT_EQ(RowAt(rows, 120, 108), 0);          // on the separator
    EXPECT_EQ(RowAt(rows, 200, 230), IDC_EXIT);   // right of EXIT
    EXPECT_EQ(RowAt(rows, 232, 230), 0);          // right of the rows
    EXPECT_EQ(NextRowButton(IDC_BACKUP, 1), IDC_RESTORE);
    EXPECT_EQ(NextRowButton(IDC_EXIT, 1), IDC_EXIT);
    EXPECT_EQ(NextRowButton(IDC_BACKUP, -1), IDC_BACKUP);
    EXPECT_EQ(NextRowButton(IDC_EXIT, -2), IDC_BACKUP);
}

// The keyboard: the focus starts on Backup, Down / Up and Tab move it between the rows, a frame
// shows which row has it, and Return, Enter and Space act.
TEST_F(MainWindowTest, TheKeyboardDrivesTheRows) {
    Start(240, 320, 96);
    Frame().activateWindow();
    QApplication::processEvents();
    auto focused = [] { return ControlId(QApplication::focusWidget()); };
    auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key)); };
    ASSERT_EQ(focused(), IDC_BACKUP);
    // The frame around the focused row, in the selection colour, and around no other: above
    // the row and over the separator below it.
    auto framed = [&](int button) {
        const QImage shot = View().grab().toImage();
        const QRect row = View().RowRect(button);
        const QColor highlight = View().palette().color(QPalette::Highlight);
        return shot.pixelColor(row.center().x(), row.top() - 1) == highlight &&
               shot.pixelColor(row.center().x(), row.bottom() + 2) == highlight;
    };
    EXPECT_TRUE(framed(IDC_BACKUP));
    EXPECT_FALSE(framed(IDC_RESTORE));
    const std::pair<int, int> moves[] = {{Qt::Key_Down, IDC_RESTORE}, {Qt::Key_Down, IDC_EXIT},
                                         {Qt::Key_Down, IDC_EXIT},    {Qt::Key_Up, IDC_RESTORE},
                                         {Qt::Key_Up, IDC_BACKUP},    {Qt::Key_Tab, IDC_RESTORE}};
    for (const auto& [key, expected] : moves) {
        press(key);
        EXPECT_EQ(focused(), expected) << key;
    }
    EXPECT_TRUE(framed(IDC_RESTORE));
    EXPECT_FALSE(framed(IDC_BACKUP));
    press(Qt::Key_Return);  // Restore asks for its file
    ASSERT_EQ(prompter_.fileRequests.size(), 1u);
    EXPECT_EQ(prompter_.fileRequests[0].title, "Select File Path.");
    press(Qt::Key_Up);
    press(Qt::Key_Space);  // Backup asks where to save
    ASSERT_EQ(prompter_.fileRequests.size(), 2u);
    EXPECT_EQ(prompter_.fileRequests[1].title, "Select Save Path.");
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Enter);
    EXPECT_FALSE(Frame().isVisible());
}

// On a landscape screen the form scrolls: the row that gets the keyboard comes into sight.
TEST_F(MainWindowTest, TheFocusedRowScrollsIntoSight) {
    Start(320, 240, 96);
    Frame().activateWindow();
    QApplication::processEvents();
    auto* scroller = qobject_cast<QScrollArea*>(Frame().centralWidget());
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(ControlId(QApplication::focusWidget()), IDC_EXIT);
    const QRect row = View().RowRect(IDC_EXIT);
    const int top = scroller->verticalScrollBar()->value();
    EXPECT_GE(row.top(), top);
    EXPECT_LE(row.bottom(), top + scroller->viewport()->height());
}

// At 192 dpi the Menu key's pop-up is scaled with the soft keys, not left at desktop size.
TEST_F(MainWindowTest, TheMenuScalesWithTheSoftKeys) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Start(dpi == 96 ? 240 : 480, dpi == 96 ? 320 : 640, dpi);
        CCommandBar* bar = Frame().CommandBar();
        QMenu* menu = bar->KeyMenu();
        EXPECT_EQ(menu->font().pixelSize(), bar->LeftKey()->font().pixelSize());
        EXPECT_LE(QFontMetrics(menu->font()).height(), ScaleY(15));
        EXPECT_GE(QFontMetrics(menu->font()).height(), ScaleY(15) - 2);
        EXPECT_GE(menu->actionGeometry(menu->actions().at(0)).height(),
                  QFontMetrics(menu->font()).height());
    }
}

// The restore question and every other box open over the phone's own window, not over another
// window that happens to be active (a second phone's) nor in the middle of the screen.
TEST_F(MainWindowTest, MessageBoxesOpenOverThePhone) {
    Start(240, 320, 96);
    QWidget other;
    other.setGeometry(600, 100, 240, 320);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(QStringLiteral("Are you sure to restore sms from file:/x.bak"),
                       MessageIcon::Question, true);
    EXPECT_EQ(box->parentWidget(), &Frame());
    EXPECT_EQ(box->windowTitle(), "Tessaly Parvox");
}

TEST_F(MainWindowTest, AboutUsesThePortraitOrLandscapeTemplateAndClosesFromItsOk) {
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(320, 320)}) {
        SetScreenSize({screen.width(), screen.height()});
        const int expected = screen.height() > screen.width() ? IDD_ABOUTBOX : IDD_ABOUTBOX_WIDE;
        EXPECT_EQ(CAboutDlg::TemplateForScreen(screen.width(), screen.height()), expected);
        SetAutoRelayout(true);
        CAboutDlg about;
        about.show();
        QApplication::processEvents();
        const DialogTemplate* t = LoadDialogTemplate(expected);
        for (const DialogItem& item : t->items) {
            const Rect r = about.DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
            EXPECT_EQ(about.Control(item.id)->geometry(), QRect(r.left, r.top, r.Width(), r.Height()))
                << item.id << " on " << screen.width() << "x" << screen.height();
        }
        EXPECT_EQ(static_cast<QLabel*>(about.Control(IDC_ABOUT_NAME))->text(),
                  "ParvoxMobile\nVersion 2.0");
        EXPECT_FALSE(static_cast<QLabel*>(about.Control(IDC_ABOUT_ICON))->pixmap().isNull());
        EXPECT_EQ(about.windowTitle(), "About Quendra");
        about.TitleOk()->click();
        EXPECT_EQ(about.result(), QDialog::Accepted);
        EXPECT_FALSE(about.isVisible());
        SetAutoRelayout(false);
    }
}

TEST_F(MainWindowTest, AboutCommandRunsTheDialogWithRelayoutSwitchedOnMeanwhile) {
    Start(240, 320, 96);
    bool sawDialog = false, relayoutOn = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        sawDialog = about != nullptr;
        relayoutOn = AutoRelayout();
        if (about) about->TitleOk()->click();
    });
    Frame().OnCommand(ID_APP_ABOUT);
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(relayoutOn);
    EXPECT_FALSE(AutoRelayout());
}

}  // namespace
}  // namespace parvox::test
