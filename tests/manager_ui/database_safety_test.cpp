// The window where the database cannot be used as asked: another program holds it, the chosen
// export file is the database itself, the file is no message database.
#include "tests/manager_ui/window_fixture.h"

#include <filesystem>

namespace parvox::test {
namespace {

constexpr const char* kBusy =
    "Error occurred, the database is busy: another program is using it; try again later";

// Even messages go out to Ann and odd ones come in from her, so Sentedbox and Inbox get two each
// and all four belong to contact +111.
std::string FourMessages() {
    TransferBytes b;
    for (int i = 0; i < 4; ++i)
        AddSms(b, i % 2 ? "Inbox" : "Sentedbox", kMay2009 + 60 * i,
               i % 2 ? "\"Me\" <+999> 1" : "\"Ann\" <+111> 1",
               i % 2 ? "\"Ann\" <+111>" : "\"Me\" <+999>", "text " + std::to_string(i));
    return b.File(4);
}

class DatabaseSafety : public WindowTest {
protected:
    // Another program takes the write lock; this window's wait is cut short.
    void HoldDatabase() {
        ASSERT_EQ(sqlite3_open(dir.File("db.smsdb").c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the
        // first write, and the window's deletions would go through.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Set on the window's own connection: its writes give up after about 20 ms instead of
        // stalling the test.
        sqlite3_busy_timeout(db().connection, 20);
    }
    void ReleaseDatabase() {
        // Nothing was written in this transaction, so the commit only lets go of the lock.
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Null tells TearDown that there is nothing left to release.
        other = nullptr;
    }
    void TearDown() override {
        // A failed ASSERT leaves the test before its own release; the lock must still go before
        // the base class cleans up.
        if (other) ReleaseDatabase();
        WindowTest::TearDown();
    }
    sqlite3* other = nullptr;
};

TEST_F(DatabaseSafety, DeletionsOfABusyDatabaseShowOneMessageAndChangeNothing) {
    ImportFile(FourMessages());
    // Taken before the lock, to compare with the tree rebuilt at the end.
    const QStringList folders = TreeTexts(tree()->FoldersItem());
    HoldDatabase();
    prompter.messages.clear();

    // Answers are queued before the command runs, because Run returns only after the dialog has
    // been dealt with.
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);  // Delete All Messages
    ASSERT_EQ(prompter.MessageTexts(), QStringList{kBusy});
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);

    prompter.messages.clear();
    Select(ContactItem("+111"));
    prompter.answers.push_back(true);
    tree()->OnDeleteContact();
    EXPECT_EQ(prompter.MessageTexts(), QStringList{kBusy});

    ReleaseDatabase();
    // Each message has one recipient, so both tables must still hold four rows.
    EXPECT_EQ(Count("select count(*) from smsmsg"), 4);
    EXPECT_EQ(Count("select count(*) from msgrec"), 4);
    // Rebuilding reads the folders from the database again; without it the comparison could pass
    // on old tree items.
    tree()->FillTree();
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()), folders);
    EXPECT_NE(ContactItem("+111"), nullptr);
}

TEST_F(DatabaseSafety, TheSaveDialogCannotExportOverTheDatabase) {
    ImportFile(FourMessages());
    prompter.messages.clear();
    const std::string database = dir.File("db.smsdb");
    const std::string before = ReadAll(database);
    // The scripted save dialog hands back the path of the open database itself.
    prompter.files.push_back(QString::fromStdString(database));
    Run(32775);  // Export
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromStdString("Error occurred while exporting., '" + database +
                                     "' is the message database being exported; an export "
                                     "cannot be written over it."));
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    // Compared byte for byte, so even a partly written export would show.
    EXPECT_EQ(ReadAll(database), before);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 4);
}

TEST_F(DatabaseSafety, AFileThatIsNoMessageDatabaseIsNamedAtStart) {
    // The running program must let go of the database before its file is replaced; Start below
    // then meets the junk file.
    app.reset();
    const std::string path = dir.File("db.smsdb");
    std::filesystem::remove(path);
    // The file must not be empty: SQLite takes a zero-length file for a new database, while these
    // bytes lack its header.
    const std::string junk(5000, '\x5a');
    WriteAll(path, junk);
    prompter.messages.clear();
    Start();
    // One message naming the file; the tree that cannot load does not repeat it.
    ASSERT_EQ(prompter.MessageTexts(),
              QStringList{QString::fromStdString("'" + path +
                                                 "' is not a Parvox message database.")});
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    // A command shows the cause again and leaves the file as it was.
    prompter.messages.clear();
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList{QString::fromStdString("Error occurred, '" + path +
                                                 "' is not a Parvox message database.")});
    // Neither the start nor the refused deletion may write to a file that is not the program's
    // own.
    EXPECT_EQ(ReadAll(path), junk);
}

}  // namespace
}  // namespace parvox::test
