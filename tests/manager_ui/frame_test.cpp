// Start-up, the frame, the tree's look and the help commands.
#include "manager/database/search_index.h"
#include "manager/database/tallies.h"
#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "manager/ui/about_dialog.h"
#include "manager/ui/desktop_opener.h"
#include "manager/ui/pane_layout.h"
#include "manager/ui/path_label.h"
#include "manager/ui/settings_place.h"
#include "tests/manager_ui/window_fixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <fstream>

namespace parvox::test {
namespace {

// The body starts with the program already running on a new database. Texts are compared as whole
// lists, so a folder added, renamed or moved fails here, even when the number of top-level items
// stays two.
TEST_F(WindowTest, StartsOnAnEmptyDatabase) {
    EXPECT_EQ(frame()->windowTitle(), "Korvane Parvox Manager");
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree()->FoldersItem()->text(0), "Folders");
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(0)", "Inbox(0)", "Outbox(0)", "Sent Items(0)",
                           "Deleted Items(0)"}));
    EXPECT_EQ(tree()->ContactsItem()->text(0), "Contacts");
    EXPECT_EQ(tree()->ContactsItem()->childCount(), 0);
    EXPECT_TRUE(tree()->FoldersItem()->isExpanded());
    EXPECT_TRUE(tree()->ContactsItem()->isExpanded());
    // The pane: no mode, not-usable icons, conversation tab shown.
    EXPECT_EQ(pane()->Selection().mode, ViewMode::None);
    for (auto m : {PagingMove::First, PagingMove::Prev, PagingMove::Next, PagingMove::Last})
        EXPECT_FALSE(pane()->ButtonUsable(m));
    EXPECT_EQ(pane()->Tabs()->tabText(0), "Message View");
    EXPECT_EQ(pane()->Tabs()->tabText(1), "Message Edit");
    // Qt's isVisible() is true only when the ancestors are shown as well, so this check also
    // depends on the window being on show, not just on the chosen tab.
    EXPECT_TRUE(pane()->ConversationPage()->isVisible());
    EXPECT_FALSE(pane()->ListPage()->isVisible());
}

TEST_F(WindowTest, MenusStatusBarAndSplitter) {
    QStringList menus;
    for (QAction* a : frame()->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "Data", "&Help"}));
    QStringList file;
    // A separator is written as "-", so its place between the groups is part of the comparison.
    for (QAction* a : frame()->menuBar()->actions()[0]->menu()->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file, QStringList({"Import(&I)", "Export(&O)", "Export to Android XML...",
                                 "Import Android XML...", "-", "Print...", "Save as PDF...",
                                 "Save as Web Page...", "-", "Exit"}));
    // The texts are compared with their "&" mnemonic marks, so moving a keyboard shortcut to
    // another letter also fails here.
    EXPECT_EQ(frame()->CommandAction(32792)->text(), "Delete All Messages");
    EXPECT_EQ(frame()->CommandAction(32791)->text(), "How To &Use");
    EXPECT_EQ(frame()->CommandAction(32790)->text(), "FA&Q");
    EXPECT_EQ(frame()->CommandAction(57664)->text(), "A&bout");
    // Each command is found by a name in words.
    const std::pair<const char*, int> named[] = {
        {"importAction", 32774},          {"exportAction", 32775},
        {"exportToAndroidXmlAction", 32793}, {"importAndroidXmlAction", 32794},
        {"exitAction", res::ID_APP_EXIT_NOW}, {"deleteAllMessagesAction", 32792},
        {"howToUseAction", 32791},        {"faqAction", 32790},
        {"aboutAction", 57664}};
    // Pointers are compared, not texts: the object name and the command number must lead to the
    // same QAction, not to two actions that look alike.
    for (const auto& [name, id] : named)
        EXPECT_EQ(frame()->findChild<QAction*>(name), frame()->CommandAction(id)) << name;

    EXPECT_EQ(frame()->StatusMessage()->text(), "Ready");
    // The label's object name and its text are the same word. ASSERT ends the test before a
    // missing label is dereferenced.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = frame()->statusBar()->findChild<QLabel*>(indicator);
        ASSERT_NE(label, nullptr) << indicator;
        EXPECT_EQ(label->text(), indicator);
    }
    EXPECT_TRUE(frame()->findChildren<QToolBar*>().isEmpty());

    QSplitter* s = frame()->Splitter();
    EXPECT_EQ(s->widget(0), tree());
    EXPECT_EQ(s->widget(1), pane());
    EXPECT_EQ(s->sizes().at(0), 200);
}

// Two calls make a round trip, from the tree to the rich text view in the pane and back. The
// window is shown and activated and the events are run first, because QApplication::focusWidget()
// reports a widget only while the application has an active window.
TEST_F(WindowTest, F6MovesTheFocusBetweenThePanes) {
    frame()->show();
    frame()->activateWindow();
    tree()->setFocus();
    QApplication::processEvents();
    frame()->SwitchPane();
    EXPECT_EQ(QApplication::focusWidget(), rich());
    frame()->SwitchPane();
    EXPECT_EQ(QApplication::focusWidget(), tree());
}

TEST_F(WindowTest, TreeLook) {
    const QPalette pal = tree()->palette();
    EXPECT_EQ(pal.color(QPalette::Base), QColor(194, 207, 229));
    EXPECT_EQ(tree()->indentation(), 5);
    EXPECT_EQ(tree()->visualItemRect(FolderItem(0)).height(), 25);
    EXPECT_EQ(tree()->iconSize(), QSize(20, 20));
    // The image list in its order, and the images each item shows normal and selected.
    const int ids[] = {149, 150, 151, 154, 153, 155, 152};
    // The position in the image list is not the order of the resource numbers: index 3 holds 154
    // and index 4 holds 153. Code that picks an image by index depends on this order. Icons are
    // compared as drawn pixels, since QIcon has no equality.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tree()->Image(i).pixmap(20).toImage(), res::RenderIconRes(ids[i], 20)) << i;
    // The device pixel ratio is fixed at 1.0, so the image is 20 x 20 pixels whatever the scale of
    // the screen and can be compared with a picture rendered at 20.
    auto shows = [](QTreeWidgetItem* item, QIcon::Mode mode) {
        return item->icon(0).pixmap(QSize(20, 20), 1.0, mode).toImage();
    };
    EXPECT_EQ(shows(tree()->FoldersItem(), QIcon::Normal), res::RenderIconRes(151, 20));
    // Folder 2 is the Outbox. Its item holds two images, 149 normally and 150 while selected, and
    // the icon's mode chooses between them.
    EXPECT_EQ(shows(FolderItem(2), QIcon::Normal), res::RenderIconRes(149, 20));
    EXPECT_EQ(shows(FolderItem(2), QIcon::Selected), res::RenderIconRes(150, 20));
    EXPECT_EQ(shows(tree()->ContactsItem(), QIcon::Normal), res::RenderIconRes(155, 20));
}

TEST_F(WindowTest, PicturesAreCrispAtHigherScales) {
    for (int id : {128, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
                   165}) {
        // A null icon ends the whole test here, since the size and pixel checks below would say
        // nothing useful about it.
        const QIcon icon = res::LoadIconRes(id);
        ASSERT_FALSE(icon.isNull()) << id;
        const int size = res::IconLogicalSize(id);
        // A pixmap drawn for twice the pixels, not a scaled-up one.
        const QPixmap twice = icon.pixmap(QSize(size, size), 2.0);
        // An icon of logical size 20 asked for at ratio 2.0 must give 40 x 40 real pixels.
        EXPECT_EQ(twice.size(), QSize(2 * size, 2 * size)) << id;
        // QImage equality also compares the pixel format, so the pixmap's image is converted
        // before it is held against the picture rendered directly at the double size.
        EXPECT_EQ(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  res::RenderIconRes(id, 2 * size))
            << id;
    }
    // Usable and not-usable looks differ.
    EXPECT_NE(res::RenderIconRes(157, 16), res::RenderIconRes(158, 16));
}

TEST_F(WindowTest, AboutBoxLinkOpensTheHomePageAndStaysOpen) {
    bool stillOpen = false;
    // Queued before the command runs, because the dialog is opened and handed to this function
    // inside Run. The function returns the dialog's result, so EXPECT is used throughout: ASSERT
    // returns without a value and would not compile here.
    prompter.dialogs.push_back([&](QDialog& d) {
        // A cast to a reference throws when another kind of dialog arrives, so the checks below
        // cannot run against the wrong one.
        auto& about = dynamic_cast<ui::CAboutDlg&>(d);
        EXPECT_EQ(d.windowTitle(), "About");
        auto* product = d.findChild<QLabel*>("product");
        EXPECT_EQ(product->text(), "Parvox Manager\nVersion 2.1");
        EXPECT_FALSE(d.findChild<QLabel*>("programIcon")->pixmap().isNull());
        EXPECT_EQ(about.Address()->text(), "home.invalid");
        EXPECT_EQ(about.Underline()->text(), "___________________ ");
        for (QLabel* l : {about.Address(), about.Underline()})
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // One dialog unit lower than the address.
        EXPECT_GT(about.Underline()->y(), about.Address()->y());
        // The handler shows the dialog itself. Without this isVisible() would be false in any
        // case, and the check that the click leaves it open would mean nothing.
        d.show();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Qt reports the buttons still held after the event: the left one for the press, none for
        // the release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The click goes to the underline, not the address, so the line under the link must work
        // as part of it. sendEvent delivers at once, so the effect can be read directly
        // afterwards.
        QApplication::sendEvent(about.Underline(), &press);
        QApplication::sendEvent(about.Underline(), &release);
        // Read before the handler returns, while the dialog is still in use, and kept in a
        // variable of the test for the check after Run.
        stillOpen = d.isVisible();
        return int(QDialog::Accepted);
    });
    Run(57664);
    EXPECT_TRUE(stillOpen);
    // A press and its release together must open one address, not two. The size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(prompter.urls.size(), 1u);
    EXPECT_EQ(prompter.urls[0], QUrl("https://home.invalid/"));
}

TEST_F(WindowTest, HelpCommandsOpenTheirAddresses) {
    Run(32791);
    Run(32790);
    ASSERT_EQ(prompter.urls.size(), 2u);
    EXPECT_EQ(prompter.urls[0], QUrl("file:///guide.html"));
    EXPECT_EQ(prompter.urls[1], QUrl("file:///faq.html"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(WindowTest, HelpThatNoBrowserOpensSaysWhereThePageIs) {
    prompter.urlsOpen = false;
    Run(32791);
    Run(32790);
    EXPECT_EQ(prompter.urls.size(), 2u);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text, "The user guide could not be opened: /guide.html");
    EXPECT_EQ(prompter.messages[1].text, "The user guide could not be opened: /faq.html");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
}

// The desktop's opener, a program: a page counts as opened only when it ends well. Here the
// opener is a script that keeps its argument and ends as told.
TEST(DesktopOpener, SaysWhenThePageWasNotOpened) {
    TempDir dir;
    // The failures end in three ways: a non-zero exit code, death by a signal, which leaves no
    // normal exit code, and a program that cannot be started. The callback must report them alike.
    // The scripts write their argument beside themselves, in "$0.arg".
    const struct {
        const char* name;
        const char* script;  // nullptr: no such program
        bool opened;
    } cases[] = {
        {"opens", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nexit 0\n", true},
        {"no-browser", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nexit 3\n", false},
        {"killed", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nkill -9 $$\n", false},
        {"missing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = dir.File(c.name);
        if (c.script) {
            WriteAll(program, c.script);
            // The script needs the execute permission. Without it the "opens" case would fail to
            // start and look like the missing program.
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        }
        ui::DesktopOpener opener(QString::fromStdString(program));
        int notOpened = 0;
        opener.Open(QUrl::fromLocalFile(QStringLiteral("/usr/share/parvox/help/guide.html")),
                    [&] { ++notOpened; });
        // The end of the opener arrives through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Running() == 0 && (c.opened || notOpened); }));
        // One more round of events lets a second, late report arrive, so the next check proves
        // exactly one call for a failure and none for a success.
        QApplication::processEvents();
        EXPECT_EQ(notOpened, c.opened ? 0 : 1);
        if (c.script) {
            // The argument is checked for the failing scripts too: they were started and got the
            // page. It must be the plain path, not a file address. printf '%s' adds no newline, so
            // the text can be compared exactly.
            std::ifstream arg(program + ".arg");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arg), {}),
                      "/usr/share/parvox/help/guide.html");
        }
    }
}

// Settings live in ~/.config/parvox/; the file of the earlier place is taken over once.
TEST(SettingsPlace, TheOlderFileIsTakenOverOnce) {
    TempDir dir;
    const QString older = QString::fromStdString(
        dir.File("Local AppWizard-Generated Applications/ParvoxManager.conf"));
    const QString now = QString::fromStdString(dir.File("parvox/ParvoxManager.conf"));
    // The folder is made on each write: the take-over removes the emptied older folder, and the
    // last step of the test needs it again.
    auto write = [](const QString& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        WriteAll(path.toStdString(), text);
    };
    auto read = [](const QString& path) {
        std::ifstream in(path.toStdString());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Nothing to take over.
    EXPECT_EQ(ui::TakeOverSettingsFile(older, now), ui::SettingsTakeOver::Nothing);
    EXPECT_FALSE(QFileInfo::exists(now));
    // The older file moves, and its emptied folder goes.
    write(older, "[MainFrame]\ntreeWidth=260\n");
    EXPECT_EQ(ui::TakeOverSettingsFile(older, now), ui::SettingsTakeOver::Moved);
    EXPECT_EQ(read(now), "[MainFrame]\ntreeWidth=260\n");
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(older).absolutePath()));
    // Once only: an older file that shows up again never replaces the new one.
    write(older, "[MainFrame]\ntreeWidth=999\n");
    // The file at the new place decides. The older one stays where it is with its 999, and the
    // value 260 taken over before is kept.
    EXPECT_EQ(ui::TakeOverSettingsFile(older, now), ui::SettingsTakeOver::Nothing);
    EXPECT_EQ(read(now), "[MainFrame]\ntreeWidth=260\n");
    EXPECT_TRUE(QFileInfo::exists(older));
}

TEST(SettingsPlace, TheProgramReadsItsSettingsFromTheNewPlace) {
    // The organization and application names belong to the whole process and are changed below.
    // They are kept here and put back at the end, so that later tests find them as they were.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QString name = QStringLiteral("SettingsPlaceTest");
    {
        // QSettings writes its file at the latest when it is destroyed. The block ends its life
        // before the take-over, which needs the file on disk.
        QSettings older(QSettings::NativeFormat, QSettings::UserScope,
                        QStringLiteral("Local AppWizard-Generated Applications"), name);
        older.setValue(QStringLiteral("MainFrame/treeWidth"), 310);
    }
    EXPECT_EQ(ui::UseSettingsPlace(name), ui::SettingsTakeOver::Moved);
    // Built without names, so it uses the process-wide ones. Finding 310 here shows that
    // UseSettingsPlace also pointed default settings objects at the new place, besides moving the
    // file.
    const QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("MainFrame/treeWidth")).toInt(), 310);
    EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral("/parvox/SettingsPlaceTest.conf")))
        << settings.fileName().toStdString();
    // A file left at the new place would count as already taken over, and the older one would then
    // not be moved, as the test above shows.
    QFile::remove(settings.fileName());
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

TEST_F(WindowTest, TheFirstWindowFitsTheScreen) {
    // No settings yet: the window's first size fits the screen's available area (the offscreen
    // screen is 800 x 600, less than the preferred 900 x 600).
    Start(true);
    // The window is shown and its events are run before its geometry is read, so that the size and
    // place checked are those it really gets.
    frame()->show();
    QApplication::processEvents();
    const QRect available = frame()->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(frame()->geometry()))
        << frame()->width() << "x" << frame()->height();
    const struct {
        QRect available;
        QSize window;
        QPoint at;
    } cases[] = {
        {{0, 0, 1400, 950}, {900, 600}, {250, 187}},   // room: the preferred size, centred
        {{0, 0, 700, 475}, {684, 435}, {8, 32}},       // QT_SCALE_FACTOR=2 on 1400 x 950
        {{100, 50, 800, 600}, {784, 560}, {108, 82}},  // a screen right of another, a panel
    };
    for (const auto& c : cases) {
        // The margins 8, 32, 8, 8 leave room for the window's frame. With room, the framed size is
        // 916 x 640: (1400 - 916) / 2 + 8 = 250 and (950 - 640) / 2 + 32 = 187. Without room, the
        // window shrinks to the area less its margins: 700 - 16 = 684 and 475 - 40 = 435. The
        // area's own origin is added, so 100 + 8 = 108 in the third case.
        const QRect r = ui::FirstWindowGeometry(c.available, {900, 600}, {8, 32, 8, 8});
        EXPECT_EQ(r, QRect(c.at, c.window)) << c.available.width();
    }
}

TEST_F(WindowTest, TheStatusBarShowsTheOpenDatabase) {
    // The positions compared below exist only after the status bar has been laid out, which
    // happens when the window is shown and its events run.
    frame()->show();
    QApplication::processEvents();
    auto* path = frame()->statusBar()->findChild<QLabel*>("databasePath");
    ASSERT_NE(path, nullptr);
    const QString full = QString::fromStdString(dir.File("db.smsdb"));
    EXPECT_EQ(path->text(), full);
    EXPECT_EQ(path->toolTip(), full);
    // In the permanent area, left of the key indicators; the title names no file.
    EXPECT_GT(path->x(), frame()->StatusMessage()->x());
    EXPECT_LT(path->x(), frame()->statusBar()->findChild<QLabel*>("CAP")->x());
    EXPECT_EQ(frame()->windowTitle(), "Korvane Parvox Manager");
}

TEST(PathLabel, APathGivenTheRoomItAsksForShowsWhole) {
    // Paths of many lengths and letters: fractions of a pixel must not cut one that fits.
    ui::CPathLabel label;
    // A font whose letters are fractions of a pixel wide, as on a desktop without hinting.
    QFont font = label.font();
    // The odd size and the missing hinting give letters widths that are not whole pixels. A size
    // hint rounded down would then be a little too narrow and cut the path.
    font.setPointSizeF(9.37);
    font.setHintingPreference(QFont::PreferNoHinting);
    label.setFont(font);
    label.show();
    QString path = QStringLiteral("/home");
    for (int i = 0; i < 30; ++i) {  // up to 44 characters, all within the label's widest
        // 7 and 34 share no factor, so the 30 steps pick 30 different characters, narrow and wide
        // ones mixed: a, h, o, v, "-", b and so on. The slash among them also gives paths of
        // different depth.
        path += QChar(u"abcdefghijklmnopqrstuvwxyz._-/WMil"[(i * 7) % 34]);
        label.SetPath(path + QStringLiteral("/db.smsdb"));
        // No layout manages this label, so it is given by hand exactly the size it asks for.
        // text() is what is shown and Path() the full path, so they are equal only when nothing
        // was cut.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.text().toStdString(), label.Path().toStdString());
    }
}

TEST_F(WindowTest, ALongDatabasePathIsShortenedNotWidened) {
    // A path through ".." is shown as the file's own path; a long one is cut in the middle and
    // never makes the window wider.
    app.reset();
    const std::string deep = dir.File(std::string(150, 'd'));
    // The folder must exist before the start: the database file is created in it, and the ".." in
    // the path passes through it.
    std::filesystem::create_directory(deep);
    ui::ManagerOptions options;
    // The path goes into the folder, up again and back into the same folder, so the file's own
    // path is simply the folder plus "/db.smsdb".
    options.dbPath = deep + "/../" + std::string(150, 'd') + "/db.smsdb";
    ui::CZorbelApp other(options, prompter, {});
    ASSERT_TRUE(other.InitInstance());
    ui::CMainFrame* window = other.MainFrame();
    // A width is set before the window is shown and checked again at the end. A label that asked
    // for the full length of the path would push the window beyond 700.
    window->resize(700, 500);
    window->show();
    QApplication::processEvents();
    auto* path = window->statusBar()->findChild<QLabel*>("databasePath");
    ASSERT_NE(path, nullptr);
    const QString full = QString::fromStdString(deep + "/db.smsdb");
    EXPECT_EQ(path->toolTip(), full);
    EXPECT_TRUE(path->text().startsWith(full.left(5))) << path->text().toStdString();
    EXPECT_TRUE(path->text().endsWith("/db.smsdb")) << path->text().toStdString();
    EXPECT_TRUE(path->text().contains(QChar(0x2026)));
    // The shortened text is measured in the label's own font against the room inside it, so an
    // ellipsis alone is not enough: the result must really fit.
    EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->contentsRect().width());
    EXPECT_EQ(window->width(), 700);
}

TEST_F(WindowTest, ExitClosesAtOnce) {
    // Shown first, since a window that was never on show would pass the check for being hidden
    // without the command doing anything.
    frame()->show();
    Run(32776);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(WindowTest, DatabaseThatCannotBeOpened) {
    app.reset();
    // A folder where the database file should be: opening fails.
    std::filesystem::create_directory(dir.File("db.smsdb") + ".d");
    ui::ManagerOptions options;
    options.dbPath = dir.File("db.smsdb.d");
    ui::CZorbelApp broken(options, prompter, {});
    // A database that cannot be opened does not end the start: InitInstance still succeeds and the
    // main window exists. An unknown code page, tested at the end, does end it.
    ASSERT_TRUE(broken.InitInstance());
    // One message, naming the path and the reason.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QString::fromStdString("Failed to open database file '" +
                                                                options.dbPath +
                                                                "': Is a directory."));
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(broken.MainFrame()->windowTitle(), "Korvane Parvox Manager");
}

TEST_F(WindowTest, ADatabaseOfAnEarlierVersionGetsItsTalliesAtStart) {
    // The file as the first version leaves it: no tables or triggers of ours, messages written
    // without them.
    app.reset();
    {
        // The block closes this document before Start opens the same file, so the program meets
        // the stripped database as a fresh start would.
        CZorbelDoc doc(dir.File("db.smsdb"));
        CSqliteDb& d = doc.Db();
        // A virtual table goes before its own tables, which go with it.
        for (const char* type : {"trigger", "view", "table"}) {
            // "sql like 'create virtual%'" is 1 for a virtual table and 0 otherwise, so the
            // descending order puts virtual tables first. Dropping one removes its own tables as
            // well, whose names are still in the list read before, which is why the drop says "if
            // exists".
            const auto names = SqliteQuery(
                d, std::string("select name from sqlite_master where name like 'pvx%' and type = '") +
                       type + "' order by sql like 'create virtual%' desc");
            ASSERT_TRUE(names);
            for (const auto& row : *names)
                ASSERT_TRUE(SqliteExec(d, std::string("drop ") + type + " if exists " +
                                              GetText(row, "name")));
        }
        // Proves that the stripping worked. Otherwise the same checks after Start could pass on
        // leftovers, without the start having built anything.
        ASSERT_FALSE(HasTallies(d));
        ASSERT_FALSE(HasSearchIndex(d));
        // The rows cover the less plain cases: a subfolder, which counts towards its parent, so
        // Inbox shows 2; a message without a time, which is still counted; and a sent message,
        // which belongs under Sent Items.
        ASSERT_TRUE(SqliteExec(d, "insert into SMSMsg(SendAddress, Sender, Folder, DTime) values "
                                  "('+1', 'Ann', 'Inbox', '2009-05-01 10:00:00'), "
                                  "('+1', 'Ann', 'Inbox\\Family', NULL), "
                                  "('+9', 'Me', 'Sentedbox', '2009-05-02 10:00:00')"));
        // The third message was sent, so its contact is the receiver named here, Bob. That is why
        // the tree lists +1 and +2 but not the sender's own +9.
        ASSERT_TRUE(SqliteExec(d, "insert into MsgRec(RecAddress, RecName, MsgID) values "
                                  "('+2', 'Bob', 3)"));
    }
    Start();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(HasTallies(db()));
    EXPECT_TRUE(HasSearchIndex(db()));
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(0)", "Inbox(2)", "Outbox(0)", "Sent Items(1)",
                           "Deleted Items(0)"}));
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+1(Ann)", "+2(Bob)"}));
}

TEST_F(WindowTest, UnknownCodePageEndsTheStart) {
    ui::ManagerOptions options;
    // The fixture's program is still running on its own database, so this second one is given
    // another file.
    options.dbPath = dir.File("other.smsdb");
    options.codepage = "no-such-codepage";
    ui::CZorbelApp other(options, prompter, {});
    EXPECT_FALSE(other.InitInstance());
}

}  // namespace
}  // namespace parvox::test
