// The Edit Message dialog from the list page.
#include "manager/ui/edit_dialog.h"
#include "tests/manager_ui/window_fixture.h"

#include <QLabel>
#include "manager/ui/long_text_edit.h"
#include <QPushButton>

namespace parvox::test {
namespace {

// The received message becomes id 1 and the sent one id 2. The first ends in a bare line feed on
// purpose: an unchanged save must keep it.
std::string TwoMessages() {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1", "\"Ann\" <+111>", "phone text\n");
    AddSms(b, "Sentedbox", kMay2009 + 60, "\"Ann\" <+111> 1", "\"Me\" <+999>", "reply");
    return b.File(2);
}

class EditTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ImportFile(TwoMessages());
        prompter.messages.clear();
    }
    std::string Stored(int id) {
        auto rows = SqliteQuery(db(), "select Subject from smsmsg where msgid = " +
                                          std::to_string(id));
        // The question mark stands for a failed query or a missing row, so neither can pass for an
        // emptied text.
        return rows && !rows->empty() ? GetText(rows->front(), "Subject") : "?";
    }
    // Opens the dialog on the selected row, lets `act` work on it, returns what it showed.
    void Edit(const std::function<int(ui::CMessageEditDlg&)>& act) {
        // The answer is queued first, since OnEditMessage opens the dialog and returns only when
        // it is closed. A dialog of another type makes the cast throw.
        prompter.dialogs.push_back(
            [act](QDialog& d) { return act(dynamic_cast<ui::CMessageEditDlg&>(d)); });
        pane()->ListPage()->OnEditMessage();
    }
};

TEST_F(EditTest, ShowsTheRowAndSavesLineBreaksAsCrLf) {
    Select(FolderItem(1));
    SelectRows({0});
    Edit([&](ui::CMessageEditDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Message");
        QStringList labels;
        // The value labels carry object names and the captions do not, so the filter below leaves
        // just the captions, in the order they were made.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->objectName().isEmpty()) labels << l->text();
        EXPECT_EQ(labels, QStringList({"     Sender:", "Recipients:", "       Time:", "Content:"}));
        // The sender is shown without quotes and with a trailing space, unlike the quoted
        // recipient below.
        EXPECT_EQ(d.SenderValue()->text(), "Ann<+111> ");
        EXPECT_EQ(d.SenderValue()->objectName(), "senderValue");
        EXPECT_EQ(d.RecipientsValue()->text(), "\"Me\"<+999>");
        EXPECT_EQ(d.TimeValue()->text(), "2009-05-01 10:30:00");
        EXPECT_EQ(d.TextBox()->toPlainText(), "phone text\n");
        EXPECT_EQ(d.MessageId(), 1);
        EXPECT_EQ(d.findChild<QPushButton*>("saveButton")->text(), "Save");
        EXPECT_EQ(d.findChild<QPushButton*>("cancelButton")->text(), "Cancel");
        d.TextBox()->setPlainText("first\nsecond");
        d.accept();
        return d.result();
    });
    // The box works with bare line feeds; changed text is stored with a carriage return before
    // each.
    EXPECT_EQ(Stored(1), "first\r\nsecond");
    EXPECT_TRUE(prompter.messages.empty());
    // Reloaded: the list and the conversation show the stored text; the tree was not rebuilt.
    EXPECT_EQ(Row(0).at(4), "first second");
    // The same stored break is one space in the list row and a line break in the conversation.
    EXPECT_TRUE(rich()->toPlainText().contains("first\nsecond"));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(1)");
}

TEST_F(EditTest, UnchangedEmptiedAndCancelled) {
    Select(ContactItem("+111"));
    SelectRows({1});  // the sent message: no sender cell in contact mode
    Edit([](ui::CMessageEditDlg& d) {
        EXPECT_EQ(d.SenderValue()->text(), "");
        EXPECT_EQ(d.RecipientsValue()->text(), "\"Ann\"<+111>");
        d.TextBox()->setPlainText("changed but cancelled");
        d.reject();
        return d.result();
    });
    // The rejected dialog must leave the stored text alone although its box was changed.
    EXPECT_EQ(Stored(2), "reply");
    SelectRows({0});
    Edit([](ui::CMessageEditDlg& d) {  // unchanged: the same bytes, trailing line feed kept
        d.accept();
        return d.result();
    });
    // Had the untouched text been converted like an edited one, its last line feed would now be a
    // carriage return and line feed.
    EXPECT_EQ(Stored(1), "phone text\n");
    SelectRows({1});
    Edit([](ui::CMessageEditDlg& d) {
        d.TextBox()->clear();
        d.accept();
        return d.result();
    });
    // Stored as an empty text; the message stays in its folder.
    EXPECT_EQ(Count("select count(*) from smsmsg where msgid = 2 and subject = '' and "
                    "folder = 'Sentedbox'"),
              1);
    // One page, and it is the first: the emptied message has not upset the paging.
    EXPECT_EQ(pane()->State(), (PageState{1, 1}));
}

TEST_F(EditTest, DoubleClickEditsTheFirstSelectedRow) {
    Select(FolderItem(1));
    Select(ContactItem("+111"));
    SelectRows({0, 1});
    // No message has id 0, so a dialog that never opens fails the check at the end.
    int id = 0;
    prompter.dialogs.push_back([&](QDialog& d) {
        id = dynamic_cast<ui::CMessageEditDlg&>(d).MessageId();
        return int(QDialog::Rejected);
    });
    // The second row is double-clicked while both are selected; the dialog must still open on the
    // first, which holds message 1.
    emit list()->doubleClicked(ListIndex(1));
    EXPECT_EQ(id, 1);
}

TEST_F(EditTest, FailedSaveIsReportedAndThePaneReloads) {
    Select(FolderItem(1));
    SelectRows({0});
    // The trigger aborts each update of smsmsg, and its text 'locked' is what SQLite reports as
    // the error, hence the expected message. Reading still works, so the pane can reload.
    Raw("create trigger no_edit before update on smsmsg begin select raise(abort, 'locked'); end");
    Edit([](ui::CMessageEditDlg& d) {
        d.TextBox()->setPlainText("new");
        d.accept();
        return d.result();
    });
    EXPECT_EQ(prompter.MessageTexts(), QStringList({"Error occurred, locked"}));
    EXPECT_EQ(Stored(1), "phone text\n");
    // The row shows the stored text again, not "new"; the space at its end is the trailing line
    // feed.
    EXPECT_EQ(Row(0).at(4), "phone text ");
}

}  // namespace
}  // namespace parvox::test
