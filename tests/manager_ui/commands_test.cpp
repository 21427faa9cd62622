// Delete All, Export and the progress of a long import.
#include "manager/ui/doc_commands.h"
#include "manager/ui/warning_dialog.h"
#include "tests/manager_ui/window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace parvox::test {
namespace {

std::string Messages(int n) {
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, i % 2 ? "Inbox" : "Sentedbox", kMay2009 + 60 * i,
               i % 2 ? "\"Me\" <+999> 1" : "\"Ann\" <+111> 1",
               i % 2 ? "\"Ann\" <+111>" : "\"Me\" <+999>", "text " + std::to_string(i));
    return b.File(static_cast<uint32_t>(n));
}

TEST_F(WindowTest, DeleteAllCancelLeavesEverything) {
    ImportFile(Messages(4));
    Select(FolderItem(1));
    prompter.dialogs.push_back([](QDialog& d) {
        auto& warning = dynamic_cast<ui::CDeleteAllMessagesDlg&>(d);
        EXPECT_EQ(d.windowTitle(), "Warning!");
        EXPECT_EQ(warning.WarningText()->text(),
                  "Are you sure to delete all folders' messages?\nClick 'OK' and all messages "
                  "will be lost!");
        EXPECT_EQ(warning.WarningText()->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
        EXPECT_EQ(d.findChild<QPushButton*>("okButton")->text(), "OK");
        EXPECT_EQ(d.findChild<QPushButton*>("cancelButton")->text(), "Cancel");
        d.reject();
        return d.result();
    });
    Run(32792);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 4);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(ListRows(), 2);
}

TEST_F(WindowTest, DeleteAllEmptiesTreeAndPane) {
    ImportFile(Messages(4));
    Select(FolderItem(1));
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 0);
    EXPECT_EQ(Count("select count(*) from msgrec"), 0);
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(0)", "Inbox(0)", "Outbox(0)", "Sent Items(0)",
                           "Deleted Items(0)"}));
    EXPECT_EQ(tree()->ContactsItem()->childCount(), 0);
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(pane()->State(), (PageState{0, 0}));
    EXPECT_EQ(prompter.messages.size(), 1u);  // the import's only
}

// Import and Import Android XML offer their files; the real dialog shows each filter once, in
// that order, the first one chosen.
TEST_F(WindowTest, ImportDialogsShowTheirFilters) {
    const std::pair<int, QStringList> commands[] = {
        {32774, {"Parvox File(*.pvx)", "Phone Backup(*.bak)", "All Files(*)"}},
        {32794, {"Android SMS Backup(*.xml)", "All Files(*)"}},
    };
    for (const auto& [id, expected] : commands) {
        prompter.files.push_back(std::nullopt);
        Run(id);
        EXPECT_EQ(prompter.lastFilters, expected) << id;
        const std::unique_ptr<QFileDialog> dialog =
            ui::MakeOpenFileDialog(frame(), prompter.lastFilters);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
        EXPECT_EQ(shown, expected) << id;
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->reject();
    }
    EXPECT_TRUE(prompter.messages.empty());
}

// The Import dialog opened in a folder of phone backups alone starts on "Phone Backup(*.bak)",
// so the backups show at once; beside a transfer file it keeps the first entry.
TEST_F(WindowTest, ImportDialogStartsOnTheEntryThatShowsFiles) {
    TempDir folder;
    std::ofstream(folder.File("BAK_20090601_1200.BAK")) << "x";
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    const QStringList entries = {"Parvox File(*.pvx)", "Phone Backup(*.bak)", "All Files(*)"};
    for (const auto& [also, start] : {std::pair{"", 1}, std::pair{"SMS_20090601_1200.pvx", 0}}) {
        if (*also) std::ofstream(folder.File(also)) << "x";
        const std::unique_ptr<QFileDialog> dialog = ui::MakeOpenFileDialog(frame(), entries);
        EXPECT_EQ(dialog->selectedNameFilter(), entries[start]) << also;
    }
    QDir::setCurrent(before);
}

// A file from an older writer, whose recipient's name held a ";": the import's box says what it
// left out of the message it added.
TEST_F(WindowTest, ImportSaysWhatItLeftOut) {
    TransferBytes b;
    AddSms(b, "Sentedbox", kMay2009, "\"Smith; John\" <+3> 1;\"Bo\" <+2> 1", "\"Me\" <+999>",
           "hi");
    ImportFile(b.File(1));
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n1 message added, 0 already stored. 2 recipient "
                           "entries did not parse and were left out (the first in No.1)."}));
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+2(Bo)"}));
}

// The success box of an export names what the transfer file holds with look-alikes.
TEST_F(WindowTest, ExportSaysWhichNamesTheFileHoldsWithLookAlikes) {
    ImportFile(Messages(1));
    Raw("update MsgRec set RecName = 'Smith; John'");
    prompter.files.push_back(QString::fromStdString(dir.File("names.pvx")));
    Run(32775);
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages.back().text,
              "Export Succeeded. 1 name held characters the transfer file cannot carry: "
              "\"Smith\uFF1B John\", written with look-alikes.");
    EXPECT_EQ(prompter.messages.back().icon, ui::BoxIcon::Information);
}

TEST_F(WindowTest, ExportFromTheMenu) {
    ImportFile(Messages(3));
    const std::string out = dir.File("out.pvx");
    prompter.files.push_back(QString::fromStdString(out));
    Run(32775);
    EXPECT_TRUE(QRegularExpression("^SMS_\\d{8}_\\d{4}$").match(prompter.lastDefaultName).hasMatch())
        << prompter.lastDefaultName.toStdString();
    EXPECT_EQ(prompter.lastFilters, QStringList({"Parvox File(*.pvx)", "Text File(*.txt)"}));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text, "Export Succeeded.");
    EXPECT_EQ(prompter.messages[1].icon, ui::BoxIcon::Information);
    // The file imports into an empty database with every message.
    Raw("delete from smsmsg");
    prompter.files.push_back(QString::fromStdString(out));
    Run(32774);
    EXPECT_EQ(prompter.messages.back().text, "Import Succeeded.\n3 messages added, 0 already stored.");
    EXPECT_EQ(Count("select count(*) from smsmsg"), 3);

    // A folder that cannot hold the file: the file error, with the exclamation icon.
    prompter.files.push_back(QString::fromStdString(dir.File("missing/dir/out.pvx")));
    Run(32775);
    EXPECT_EQ(prompter.messages.back().icon, ui::BoxIcon::Exclamation);
    EXPECT_TRUE(prompter.messages.back().text.contains("out.pvx"))
        << prompter.messages.back().text.toStdString();
    // Cancelled: no message.
    const size_t shown = prompter.messages.size();
    prompter.files.push_back(std::nullopt);
    Run(32775);
    EXPECT_EQ(prompter.messages.size(), shown);
}

TEST_F(WindowTest, AndroidXmlFromTheMenu) {
    ImportFile(Messages(3));
    const std::string out = dir.File("phone.xml");
    prompter.files.push_back(QString::fromStdString(out));
    Run(32793);
    EXPECT_TRUE(QRegularExpression("^SMS_\\d{8}_\\d{4}\\.xml$").match(prompter.lastDefaultName).hasMatch())
        << prompter.lastDefaultName.toStdString();
    EXPECT_EQ(prompter.lastFilters, QStringList({"Android SMS Backup(*.xml)"}));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text, "Export Succeeded. 3 messages written as 3 sms elements.");
    EXPECT_EQ(prompter.messages[1].icon, ui::BoxIcon::Information);

    // Into an emptied database: the tree is rebuilt with what came back.
    Raw("delete from smsmsg");
    Raw("delete from msgrec");
    prompter.files.push_back(QString::fromStdString(out));
    Run(32794);
    EXPECT_EQ(prompter.lastFilters, QStringList({"Android SMS Backup(*.xml)", "All Files(*)"}));
    EXPECT_EQ(prompter.messages.back().text, "Import Succeeded.\n3 messages added, 0 already stored.");
    EXPECT_EQ(prompter.messages.back().icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(1)");
    EXPECT_EQ(FolderItem(3)->text(0), "Sent Items(2)");

    // A malformed file: the parser's words, nothing stored, no rebuild needed.
    WriteAll(dir.File("bad.xml"), "<smses>\n<sms type=\"1\" body=\"a < b\"/>\n</smses>\n");
    prompter.files.push_back(QString::fromStdString(dir.File("bad.xml")));
    Run(32794);
    EXPECT_EQ(prompter.messages.back().text,
              "SMS Import Failed., line 2: not well-formed (invalid token)");
    EXPECT_EQ(Count("select count(*) from smsmsg"), 3);
}

// The box keeps the import's own message and icon on its first line and says on the second
// what the file brought, so that a second import of the same file reads differently.
TEST_F(WindowTest, TheImportBoxSaysWhatTheFileAdded) {
    const std::string file = Messages(3);
    ImportFile(file);
    ImportFile(file, "again.pvx");
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n3 messages added, 0 already stored.",
                           "Import Succeeded.\n0 messages added, 3 already stored."}));
    for (const ShownMessage& m : prompter.messages) EXPECT_EQ(m.icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 3);
}

TEST(ImportBox, TheCountsGoOnASecondLine) {
    const struct {
        Outcome outcome;
        std::string box;
    } cases[] = {
        {{"Import Succeeded. 1 message added, 0 already stored.", false},
         "Import Succeeded.\n1 message added, 0 already stored."},
        {{"Import Succeeded. 2 messages added, 1 already stored. Skipped: 4 mms.", false},
         "Import Succeeded.\n2 messages added, 1 already stored. Skipped: 4 mms."},
        {{"Import Succeeded.", false}, "Import Succeeded."},
        // Failures read as they always did.
        {{"File Validation Failed.", true}, "File Validation Failed."},
        {{"No.3 SMS Import Failed., disk I/O error", true},
         "No.3 SMS Import Failed., disk I/O error"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ImportBoxText(c.outcome), c.box) << c.box;
}

// Records, while a long import runs, whether the progress dialog showed and whether the
// window still painted and refused input.
class Watcher : public QObject {
public:
    bool dialogShown = false;
    int paintsWhileShown = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QProgressDialog*>(o)) dialogShown = true;
        if (e->type() == QEvent::Paint && dialogShown && o->isWidgetType()) ++paintsWhileShown;
        return false;
    }
};

TEST_F(WindowTest, LongImportShowsProgressAndKeepsPainting) {
    const std::string file = Messages(3000);
    frame()->show();
    frame()->SetProgressDelayMs(0);  // the dialog at the first record
    Watcher watcher;
    qApp->installEventFilter(&watcher);
    // A repaint the import's event pumping must deliver, and a command it must hold back.
    QTimer::singleShot(0, tree(), [this] { tree()->viewport()->update(); });
    bool busyInside = false;
    QTimer::singleShot(0, frame(), [&] { busyInside = frame()->Busy(); });
    ImportFile(file);
    qApp->removeEventFilter(&watcher);
    EXPECT_TRUE(watcher.dialogShown);
    EXPECT_GT(watcher.paintsWhileShown, 0);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(frame()->Busy());
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n3000 messages added, 0 already stored."}));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(1500)");
    // No progress dialog stays behind.
    for (auto* d : frame()->findChildren<QProgressDialog*>()) EXPECT_FALSE(d->isVisible());
}

// Delete All runs as the import does: on the worker under the progress dialog, which names it,
// while the window paints and takes no other command; then the tree and the pane are emptied.
TEST_F(WindowTest, DeleteAllShowsProgressAndKeepsPainting) {
    ImportFile(Messages(3000));
    prompter.messages.clear();
    Select(FolderItem(1));
    frame()->show();
    frame()->SetProgressDelayMs(0);
    Watcher watcher;
    qApp->installEventFilter(&watcher);
    QTimer::singleShot(0, tree(), [this] { tree()->viewport()->update(); });
    bool busyInside = false;
    QString label;
    QTimer::singleShot(0, frame(), [&] {
        busyInside = frame()->Busy();
        for (auto* d : frame()->findChildren<QProgressDialog*>())
            if (d->isVisible()) label = d->labelText();
    });
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);
    qApp->removeEventFilter(&watcher);
    EXPECT_TRUE(watcher.dialogShown);
    EXPECT_GT(watcher.paintsWhileShown, 0);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(label, "Deleting all messages...");
    EXPECT_FALSE(frame()->Busy());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Count("select count(*) from smsmsg"), 0);
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(0)", "Inbox(0)", "Outbox(0)", "Sent Items(0)",
                           "Deleted Items(0)"}));
    EXPECT_EQ(tree()->ContactsItem()->childCount(), 0);
    EXPECT_EQ(ListRows(), 0);
    for (auto* d : frame()->findChildren<QProgressDialog*>()) EXPECT_FALSE(d->isVisible());
}

// A Delete All that fails says why once and keeps every message, shown as before.
TEST_F(WindowTest, DeleteAllThatFailsKeepsEverything) {
    ImportFile(Messages(4));
    prompter.messages.clear();
    Select(FolderItem(1));
    Raw("create trigger boom before delete on SMSMsg begin select raise(abort, 'kept'); end");
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Error occurred, kept");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 4);
    EXPECT_EQ(Count("select count(*) from msgrec"), 4);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(ListRows(), 2);
}

TEST_F(WindowTest, ShortImportShowsNoProgress) {
    Watcher watcher;
    qApp->installEventFilter(&watcher);
    frame()->SetProgressDelayMs(60 * 60 * 1000);
    ImportFile(Messages(10));
    qApp->removeEventFilter(&watcher);
    EXPECT_FALSE(watcher.dialogShown);
}

// A file manager opens a transfer file with the program: it goes in through Import once the
// window is up, with Import's message, and the tree counts it.
TEST_F(WindowTest, FileOnTheCommandLineIsImportedOnceTheWindowShows) {
    const std::string path = dir.File("BAK_20090501_1030.bak");
    WriteAll(path, Messages(4));
    app.reset();
    ui::ManagerOptions options;
    options.dbPath = dir.File("other.smsdb");
    options.importPath = path;
    app = std::make_unique<ui::CZorbelApp>(options, prompter, ui::HelpAddresses{});
    ASSERT_TRUE(app->InitInstance());
    EXPECT_TRUE(prompter.MessageTexts().isEmpty());  // not before the window is up
    QApplication::processEvents();
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n4 messages added, 0 already stored."}));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(FolderItem(3)->text(0), "Sent Items(2)");
}

// A FIFO or a device on the command line is refused at once with what it is, instead of an
// import that waits at 0% for a writer that never comes. The test holds its FIFO open with a
// few bytes in it, so that an import that opened it anyway would read them and end rather than
// hang the test.
TEST_F(WindowTest, AFileOnTheCommandLineThatIsNoRegularFileIsRefused) {
    const std::string fifo = dir.File("pipe.pvx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::write(holder, std::string(64, '\0').data(), 64), 64);
    const std::pair<std::string, QString> cases[] = {
        {fifo, "a FIFO"},
        {"/dev/null", "a character device"},
    };
    for (const auto& [path, kind] : cases) {
        app.reset();
        prompter.messages.clear();
        ui::ManagerOptions options;
        options.dbPath = dir.File("other.smsdb");
        options.importPath = path;
        app = std::make_unique<ui::CZorbelApp>(options, prompter, ui::HelpAddresses{});
        ASSERT_TRUE(app->InitInstance());
        QApplication::processEvents();
        EXPECT_EQ(prompter.MessageTexts(),
                  QStringList({"Cannot open file '" + QString::fromStdString(path) + "': It is " +
                               kind + ", not a regular file."}));
        EXPECT_EQ(FolderItem(1)->text(0), "Inbox(0)");
    }
    ::close(holder);
}

}  // namespace
}  // namespace parvox::test
