// Changes that another program (a second connection to the same file) makes while the window is
// open: the window notices them when it is activated and before each command, and an edit of a
// message deleted elsewhere says so instead of passing for saved.
#include "manager/database/data_version.h"
#include "manager/database/import.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/window_fixture.h"

#include <QDialog>
#include <QLabel>

#include <sqlite3.h>
#include <chrono>
#include <thread>

namespace parvox::test {
namespace {

// n messages from Eve (+5) in the Inbox, one minute apart from `first`.
std::string EveFile(int n, int64_t first = kMay2009) {
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, "Inbox", first + 60 * i, "", "\"Eve\" <+5>", "eve " + std::to_string(i + 1));
    return b.File(static_cast<uint32_t>(n));
}

TEST(DataVersion, MovesOnlyForOtherConnectionsCommits) {
    TempDir dir;
    CZorbelDoc mine(dir.File("db.smsdb"));
    CZorbelDoc other(dir.File("db.smsdb"));
    DataVersionWatch watch;
    EXPECT_FALSE(ChangedElsewhere(mine.Db(), watch));  // the first look
    EXPECT_TRUE(watch.seen.has_value());
    ASSERT_EQ(SqliteExec(mine.Db(), "insert into smsmsg (Folder) values ('Inbox')"), 1);
    EXPECT_FALSE(ChangedElsewhere(mine.Db(), watch));  // its own commit
    ASSERT_EQ(SqliteExec(other.Db(), "insert into smsmsg (Folder) values ('Inbox')"), 1);
    EXPECT_TRUE(ChangedElsewhere(mine.Db(), watch));
    EXPECT_FALSE(ChangedElsewhere(mine.Db(), watch));  // seen once

    // While the other connection holds the write lock for its commit, the look does not wait
    // for it: nothing is known, so nothing changed.
    ASSERT_EQ(SqliteExec(other.Db(), "BEGIN EXCLUSIVE"), 1);
    ASSERT_EQ(SqliteExec(other.Db(), "delete from smsmsg"), 1);
    EXPECT_FALSE(ReadDataVersion(mine.Db()).has_value());
    EXPECT_FALSE(ChangedElsewhere(mine.Db(), watch));
    ASSERT_EQ(SqliteExec(other.Db(), "COMMIT"), 1);
    EXPECT_TRUE(ChangedElsewhere(mine.Db(), watch));
    // The connection's own statements still wait for a lock as before.
    ASSERT_EQ(SqliteExec(other.Db(), "BEGIN EXCLUSIVE"), 1);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SqliteExec(other.Db(), "COMMIT");
    });
    int32_t n = -1;
    EXPECT_EQ(SqliteQueryInt(mine.Db(), "select count(*) from smsmsg", n), 0);
    release.join();
    EXPECT_EQ(n, 0);
}

class OutsideTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ImportFile(EveFile(3));
        prompter.messages.clear();
        other = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    }
    void TearDown() override {
        other.reset();
        WindowTest::TearDown();
    }
    // Another program imports a file while the window is open.
    void ImportElsewhere(const std::string& bytes) {
        const std::string path = dir.File("elsewhere.pvx");
        WriteAll(path, bytes);
        ASSERT_FALSE(ImportTransferFile(other->Db(), path).error);
    }
    void Elsewhere(const std::string& sql) { ASSERT_EQ(SqliteExec(other->Db(), sql), 1) << sql << other->Db().lastError; }
    // The user switches to another window and back.
    void Reactivate() {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QApplication::processEvents();
        frame()->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(frame()->isActiveWindow());
    }
    QStringList ListContents() const {
        QStringList out;
        for (int r = 0; r < ListRows(); ++r) out << Row(r).at(4);
        return out;
    }

    std::unique_ptr<CZorbelDoc> other;
};

TEST_F(OutsideTest, ActivationShowsAnotherProgramsImportInTreeAndPane) {
    Select(FolderItem(1));
    ASSERT_EQ(ListContents(), QStringList({"eve 1", "eve 2", "eve 3"}));
    ImportElsewhere(EveFile(60, kMay2009 + 3600));
    // Nothing happens by itself...
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(3)");
    Reactivate();
    // ...the window shows the file as it is now: counts, contacts and the page agree.
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(63)");
    EXPECT_EQ(pane()->State(), (PageState{2, 1}));
    EXPECT_EQ(ListRows(), 50);
    EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), "/2");
    EXPECT_TRUE(prompter.messages.empty());
    // A second activation with no change reloads nothing: the page stays where the user put it.
    pane()->OnMove(PagingMove::Next);
    ASSERT_EQ(pane()->State(), (PageState{2, 2}));
    Reactivate();
    EXPECT_EQ(pane()->State(), (PageState{2, 2}));
}

TEST_F(OutsideTest, OwnChangesAreNoOutsideChanges) {
    Select(FolderItem(1));
    ImportFile(EveFile(2, kMay2009 + 7200));  // through the window: its own connection
    prompter.messages.clear();
    EXPECT_FALSE(frame()->CheckOutsideChanges());
    Elsewhere("delete from smsmsg where msgid = 1");
    EXPECT_TRUE(frame()->CheckOutsideChanges());
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(4)");
}

TEST_F(OutsideTest, CommandsStartFromTheDatabaseAsItIs) {
    Select(FolderItem(1));
    ImportElsewhere(EveFile(60, kMay2009 + 3600));
    // A menu command (here cancelled at its warning) refreshes first, then goes on.
    prompter.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    Run(32792);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(63)");
    EXPECT_EQ(pane()->State(), (PageState{2, 1}));
    // A paging move goes on within the refreshed count.
    Elsewhere("delete from smsmsg where msgid > 10");
    pane()->OnMove(PagingMove::Next);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(10)");
    EXPECT_EQ(pane()->State(), (PageState{1, 1}));
    EXPECT_EQ(ListRows(), 10);
}

TEST_F(OutsideTest, CommandsOnPickedRowsStopAfterAnOutsideChange) {
    Select(FolderItem(1));
    SelectRows({0});
    Elsewhere("delete from smsmsg where msgid = 3");
    // Delete Message: the rows the user picked were on the old page; nothing is asked or
    // deleted, the user is told and sees the page as it is now.
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_TRUE(prompter.questions.isEmpty());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "Another program has changed the messages. The window now shows them as they "
              "are; please choose again.");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Information);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 2);
    EXPECT_EQ(ListContents(), QStringList({"eve 1", "eve 2"}));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    // Once seen, the same command goes on.
    SelectRows({0});
    prompter.answers.push_back(true);
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_EQ(Count("select count(*) from smsmsg"), 1);

    // Delete sms of this contact, likewise.
    prompter.messages.clear();
    Select(ContactItem("+5"));
    Elsewhere("insert into smsmsg (SendAddress, Sender, Subject, Folder) values "
              "('+6', 'Fay', 'hi', 'Inbox')");
    tree()->OnDeleteContact();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(Count("select count(*) from smsmsg where sendaddress = '+5'"), 1);
    EXPECT_NE(ContactItem("+6"), nullptr);
}

TEST_F(OutsideTest, EditOfAMessageDeletedElsewhereSaysSo) {
    Select(FolderItem(1));
    SelectRows({1});
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<ui::CMessageEditDlg&>(d);
        // While the dialog is open, another program deletes the message.
        Elsewhere("delete from smsmsg where msgid = 2");
        dlg.TextBox()->SetText("my new text");
        dlg.accept();
        return dlg.result();
    });
    pane()->ListPage()->OnEditMessage();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "This message no longer exists: another program deleted it. The text was not "
              "saved.");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    // Nothing was stored anywhere, and both panes show what is there.
    EXPECT_EQ(Count("select count(*) from smsmsg where subject = 'my new text'"), 0);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(ListContents(), QStringList({"eve 1", "eve 3"}));
    // No second refresh for the same change.
    EXPECT_FALSE(frame()->CheckOutsideChanges());
}

TEST_F(OutsideTest, EditAfterAnOutsideChangeElsewhereStillSaves) {
    Select(FolderItem(1));
    SelectRows({0});
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<ui::CMessageEditDlg&>(d);
        Elsewhere("delete from smsmsg where msgid = 3");
        dlg.TextBox()->SetText("changed");
        dlg.accept();
        return dlg.result();
    });
    pane()->ListPage()->OnEditMessage();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Count("select count(*) from smsmsg where msgid = 1 and subject = 'changed'"), 1);
    // The tree too shows the other program's deletion.
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(ListContents(), QStringList({"changed", "eve 2"}));
}

// Another program that writes past the triggers (its own connection, recursive_triggers off):
// the second Inbox message replaced by a deleted one. The Inbox would count it on, and its old
// text would still find it.
constexpr const char* kReplacedPastTheTriggers =
    "INSERT OR REPLACE INTO SMSMsg(MsgID, SendAddress, Sender, Subject, Folder, DTime) SELECT "
    "MsgID, SendAddress, Sender, 'gone', 'Wastebox', DTime FROM SMSMsg WHERE MsgID = 2";
constexpr const char* kRepairedNotice =
    "Rebuilt from the messages what another program's changes left behind (Folder counts: "
    "Inbox 3 in the tallies, 2 messages; Search index: 4 entries, 3 messages).";

void ReplacePastTheTriggers(const std::string& path) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const int rc = sqlite3_exec(raw, kReplacedPastTheTriggers, nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK);
}

TEST_F(OutsideTest, WritesPastTheTriggersAreRepairedWhenTheWindowLooks) {
    Select(FolderItem(1));
    ReplacePastTheTriggers(dir.File("db.smsdb"));
    Reactivate();
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(FolderItem(4)->text(0), "Deleted Items(1)");
    EXPECT_EQ(ListContents(), QStringList({"eve 1", "eve 3"}));
    EXPECT_EQ(frame()->StatusMessage()->text(), kRepairedNotice);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_FALSE(frame()->Busy());
    EXPECT_EQ(Count("select n from pvx_folder_count where Folder = 'Inbox'"), 2);
}

// The repair cannot have the file while a third program holds it: the window says so, shows the
// counts as they stand, and tries again at the next look.
TEST_F(OutsideTest, ARepairTheFileCannotTakeNowIsToldAndTriedAgain) {
    SetBusyTimeoutMs(20);
    Start();  // a window whose statements wait no longer than that
    ReplacePastTheTriggers(dir.File("db.smsdb"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("db.smsdb").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Reactivate();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "Error occurred, the database is busy: another program is using it; try again "
              "later");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(3)");
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    SetBusyTimeoutMs(kBusyTimeoutMs);
    Reactivate();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(frame()->StatusMessage()->text(), kRepairedNotice);
}

TEST_F(OutsideTest, AWindowOpeningOnADriftedFileRepairsItBeforeTheTreeShows) {
    other.reset();
    app.reset();
    ReplacePastTheTriggers(dir.File("db.smsdb"));
    Start();
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(2)");
    EXPECT_EQ(FolderItem(4)->text(0), "Deleted Items(1)");
    EXPECT_EQ(frame()->StatusMessage()->text(), kRepairedNotice);
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace parvox::test
