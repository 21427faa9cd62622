// The window's edit dialog and `parvox edit` store the same bytes for the same typed text.
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/window_fixture.h"
#include "tests/support/cli_runner.h"

namespace parvox::test {
namespace {

class SameEditTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TransferBytes b;
        AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1", "\"Ann\" <+111>", "one\n");
        AddSms(b, "Inbox", kMay2009 + 60, "\"Me\" <+999> 1", "\"Ann\" <+111>", "two\n");
        ImportFile(b.File(2));
        prompter.messages.clear();
    }
    std::string Stored(int id) {
        auto rows = SqliteQuery(db(), "select Subject from smsmsg where msgid = " +
                                          std::to_string(id));
        return rows && !rows->empty() ? GetText(rows->front(), "Subject") : "?";
    }
    // Types `text` into the edit dialog of the list's first row and saves it.
    void EditInWindow(const QString& text) {
        Select(FolderItem(1));
        SelectRows({0});
        prompter.dialogs.push_back([text](QDialog& d) {
            auto& edit = dynamic_cast<ui::CMessageEditDlg&>(d);
            edit.TextBox()->setPlainText(text);
            edit.accept();
            return edit.result();
        });
        pane()->ListPage()->OnEditMessage();
    }
};

TEST_F(SameEditTest, TheWindowAndTheCommandStoreTheSameBytes) {
    const std::string typed = "first\nsecond\n\nGr\xc3\xbc\xc3\x9f" "e";
    EditInWindow(QString::fromStdString(typed));
    const CliResult cli = RunCli({"--db", dir.File("db.smsdb"), "edit", "2", typed});
    ASSERT_EQ(cli.status, 0) << cli.err;
    // The window edited the list's first row (id 1, the earlier message), the command id 2.
    EXPECT_EQ(Stored(1), "first\r\nsecond\r\n\r\nGr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ(Stored(1), Stored(2));
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace parvox::test
