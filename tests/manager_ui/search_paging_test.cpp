// The window's search results past their first page, and what the search leaves alone: the pages
// are read on the search worker, with the query as it read it; a paste longer than a query may be stays whole and
// is said to be too long; `parvox search` beside the window leaves its next Edit alone; results
// that may be out of date say so; messages keyed beyond 32 bits are edited and deleted.
#include "cli/cli.h"
#include "manager/database/search_run.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/search_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>

#include <sstream>

namespace parvox::test {
namespace {

constexpr int kHellos = 120;

class SearchPaging : public SearchWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TransferBytes b;
        for (int i = 0; i < kHellos; ++i)
            AddSms(b, "Inbox", kMay2009 + 3600 * i, "\"Me\" <+999> 1", "\"Ann\" <+111>",
                   "hello number " + std::to_string(i));
        ImportFile(b.File(kHellos));
        prompter.messages.clear();
        search()->SetDelayMs(0);
        Select(FolderItem(1));
        other = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    }
    void TearDown() override {
        other.reset();
        WindowTest::TearDown();
    }
    void Elsewhere(const std::string& sql) {
        ASSERT_EQ(SqliteExec(other->Db(), sql), 1) << sql << other->Db().lastError;
    }
    // Waits until the status bar says something of the search (beyond its start).
    QString SettledStatus() {
        const auto waiting = [&] {
            const QString now = frame()->StatusMessage()->text();
            return now == "Searching..." || now == "Ready";
        };
        for (int i = 0; i < 500 && waiting(); ++i) Wait();
        return frame()->StatusMessage()->text();
    }
    std::unique_ptr<CZorbelDoc> other;
};

TEST_F(SearchPaging, LaterPagesAreReadOnTheWorkerWithTheQueryAsItReadIt) {
    Type("hello");
    ASSERT_TRUE(WaitForItem("Search results (120)"));
    const auto read = pane()->Selection().prepared;
    ASSERT_TRUE(read);
    EXPECT_EQ(Row(0).at(4), "hello number 119");
    // The page is read on the search worker: the window goes on, and shows it when it comes.
    pane()->OnMove(PagingMove::Next);
    EXPECT_EQ(pane()->State(), (PageState{3, 1}));
    ASSERT_TRUE(WaitForPage(2));
    EXPECT_EQ(pane()->State(), (PageState{3, 2}));
    EXPECT_EQ(pane()->PageList()->currentText(), "2");
    EXPECT_EQ(Row(0).at(4), "hello number 69");
    EXPECT_EQ(pane()->Selection().prepared, read);
    pane()->OnPageChosen(2);  // the page list's third entry
    ASSERT_TRUE(WaitForPage(3));
    EXPECT_EQ(ListRows(), 20);
    EXPECT_EQ(Row(19).at(4), "hello number 0");
    EXPECT_EQ(pane()->Selection().prepared, read);
    // Back to the results item from a folder: the same reading again.
    Select(FolderItem(1));
    Select(tree()->SearchItem());
    EXPECT_EQ(pane()->Selection().prepared, read);
    EXPECT_EQ(Row(0).at(4), "hello number 119");
}

TEST_F(SearchPaging, APasteLongerThanAQueryStaysWholeAndIsSaidTooLong) {
    const QString pasted = QString("word ").repeated(8000);  // 40,000 characters
    QGuiApplication::clipboard()->setText(pasted);
    box()->setFocus(Qt::OtherFocusReason);
    box()->paste();
    EXPECT_EQ(box()->text(), pasted);
    Key(Qt::Key_Return);
    EXPECT_EQ(SettledStatus(),
              "The search is too long (40,000 characters): at most 1,000 characters are searched "
              "for.");
    // No results; the reason stands where their count would.
    ASSERT_NE(tree()->SearchItem(), nullptr);
    EXPECT_EQ(tree()->SearchItem()->text(0),
              "Search results: The search is too long (40,000 characters): at most 1,000 "
              "characters are searched for.");
    EXPECT_EQ(ListRows(), 0);
}

// Another program changes a message; the window takes note; then `parvox search` runs beside it.
// The search writes nothing, so the row the user picks afterwards is edited, not refused.
TEST_F(SearchPaging, ParvoxSearchBesideTheWindowLeavesItsNextEditAlone) {
    Elsewhere("update SMSMsg set Subject = 'changed elsewhere' where MsgID = 1");
    EXPECT_TRUE(frame()->CheckOutsideChanges());
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(cli::Run({"--db", dir.File("db.smsdb"), "search", "elsewhere"}, out, err, in, false),
              0)
        << err.str();
    EXPECT_NE(out.str().find("Found: 1"), std::string::npos) << out.str();
    SelectRows({1});
    prompter.dialogs.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<ui::CMessageEditDlg&>(d);
        dlg.TextBox()->SetText("edited in the window");
        dlg.accept();
        return dlg.result();
    });
    pane()->ListPage()->OnEditMessage();
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text.toStdString();
    EXPECT_EQ(Count("select count(*) from SMSMsg where Subject = 'edited in the window'"), 1);
}

TEST_F(SearchPaging, ResultsThatMayBeOutOfDateSaySoBelow) {
    Elsewhere("BEGIN");
    Elsewhere("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(kMostWaitingChanges) +
              ") INSERT INTO SMSMsg(Subject, Folder, DTime) SELECT 'hello again ' || i, 'Inbox', "
              "'2010-01-01 00:00:00' FROM n");
    Elsewhere("COMMIT");
    Type("hello");
    ASSERT_TRUE(WaitForItem("Search results (120)"));  // what the index holds
    EXPECT_EQ(SettledStatus(), kSearchMayBeStale);
}

TEST_F(SearchPaging, MessagesKeyedBeyond32BitsAreEditedAndDeleted) {
    const int64_t far = int64_t{1} << 32;
    Elsewhere("insert into SMSMsg(MsgID, Folder) values(" + std::to_string(far) + ", 'Wastebox')");
    Elsewhere("delete from SMSMsg where MsgID = " + std::to_string(far));
    TransferBytes b;
    AddSms(b, "Sentedbox", kMay2009, "\"Bo\" <+222> 1", "\"Me\" <+999>", "far one");
    AddSms(b, "Sentedbox", kMay2009 + 60, "\"Bo\" <+222> 1", "\"Me\" <+999>", "far two");
    ImportFile(b.File(2), "far.pvx");
    prompter.messages.clear();
    Select(FolderItem(3));
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(Row(0).at(3).toStdString(), std::to_string(far + 1));
    SelectRows({0});
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<ui::CMessageEditDlg&>(d);
        EXPECT_EQ(dlg.MessageId(), far + 1);
        dlg.TextBox()->SetText("far edited");
        dlg.accept();
        return dlg.result();
    });
    pane()->ListPage()->OnEditMessage();
    EXPECT_EQ(Row(0).at(4), "far edited");
    SelectRows({1});
    prompter.answers = {true};
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ListRows(), 1);
    EXPECT_EQ(FolderItem(3)->text(0), "Sent Items(1)");
    Type("far");
    ASSERT_TRUE(WaitForItem("Search results (1)"));
    EXPECT_EQ(Row(0).at(3).toStdString(), std::to_string(far + 1));
}

}  // namespace
}  // namespace parvox::test
