// The window's search: typing into the box shows "Search results (N)" with the matches marked in
// the conversation, Escape goes back; Find Messages with its filters; edits and deletions in the
// results.
#include "manager/resources/resource.h"
#include "manager/ui/search_box.h"
#include "tests/manager_ui/search_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QTextBlock>
#include <QTextDocument>

namespace parvox {
namespace {

using test::AddSms;
using test::kMay2009;

class SearchWindow : public test::SearchWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        test::TransferBytes b;
        AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1", "\"Zo\xC3\xAB\" <+491760364364>",
               "Happy birthday, Gr\xC3\xBC\xC3\x9F" "e!");
        AddSms(b, "Sentedbox", kMay2009 + 60, "\"Zo\xC3\xAB\" <+491760364364> 1", "\"Me\" <+999>",
               "thanks for the birthday wishes");
        AddSms(b, "Inbox", kMay2009 + 120, "\"Me\" <+999> 1", "\"Bob\" <+222>", "lunch today?");
        ImportFile(b.File(3));
        prompter.messages.clear();  // "Import Succeeded."
        search()->SetDelayMs(0);
        Select(FolderItem(1));  // Inbox
    }
};

TEST_F(SearchWindow, TypingShowsTheResultsMarkedAndEscapeGoesBack) {
    Type(QStringLiteral("birth"));
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (2)")));
    EXPECT_EQ(tree()->currentItem(), tree()->SearchItem());
    EXPECT_EQ(tree()->topLevelItem(0), tree()->SearchItem());
    // Shown below the box, not under it.
    EXPECT_GE(tree()->viewport()->geometry().top(), box()->geometry().bottom());
    EXPECT_GE(tree()->visualItemRect(tree()->SearchItem()).top(), 0);
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Search);
    ASSERT_EQ(ListRows(), 2);
    // Newest first, in the list and in the conversation.
    EXPECT_EQ(Row(0)[4], QStringLiteral("thanks for the birthday wishes"));
    EXPECT_EQ(Row(1)[4], QString::fromUtf8("Happy birthday, Gr\xC3\xBC\xC3\x9F" "e!"));
    EXPECT_EQ(MarkedWords(), QStringList({"birthday", "birthday"}));
    EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), QStringLiteral("/1"));
    // More words narrow it; accents and letter case aside.
    Type(QStringLiteral(" grusse"));
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (1)")));
    EXPECT_EQ(MarkedWords(), QStringList({"birthday", QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e")}));
    EXPECT_FALSE(rich()->toPlainText().contains(QChar(kMarkStart)));

    Key(Qt::Key_Escape);
    EXPECT_EQ(tree()->SearchItem(), nullptr);
    EXPECT_EQ(box()->text(), QString());
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
    EXPECT_EQ(ListRows(), 2);  // the Inbox again
    EXPECT_TRUE(MarkedWords().isEmpty());
}

TEST_F(SearchWindow, AQueryThatCannotBeReadSaysWhyBelow) {
    Type(QStringLiteral("\"birth"));
    for (int i = 0; i < 500 && (frame()->StatusMessage()->text() == QStringLiteral("Searching...") ||
                                frame()->StatusMessage()->text() == QStringLiteral("Ready"));
         ++i)
        Wait();
    EXPECT_EQ(frame()->StatusMessage()->text(),
              QStringLiteral("The search has a double quote without its closing one."));
    EXPECT_TRUE(prompter.messages.empty());
    // Clearing the box ends the search.
    Key(Qt::Key_End);
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Backspace);
    EXPECT_EQ(frame()->StatusMessage()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
}

TEST_F(SearchWindow, FindMessagesTakesFiltersAndResultsFollowEditsAndDeletions) {
    ASSERT_EQ(frame()->CommandAction(res::ID_FIND_MESSAGES)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(frame()->CommandAction(res::ID_FIND_MESSAGES)->text(),
              QStringLiteral("Find Messages..."));
    prompter.dialogs.push_back([](QDialog& d) {
        auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
        dlg.Words()->setText(QStringLiteral("364364"));
        dlg.Folder()->setCurrentIndex(dlg.Folder()->findData(QStringLiteral("Inbox")));
        return int(QDialog::Accepted);
    });
    Run(res::ID_FIND_MESSAGES);
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (1): Inbox")));
    EXPECT_EQ(box()->text(), QStringLiteral("364364"));
    EXPECT_EQ(Row(0)[2].left(10), QStringLiteral("2009-05-01"));
    EXPECT_EQ(search()->Request().filter.folderKey, "Inbox");

    // A day that is no day: OK keeps the dialog open with the reason; cancelled, the search
    // before stands and nothing is said in a box.
    prompter.dialogs.push_back([](QDialog& d) {
        auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
        dlg.From()->setText(QStringLiteral("2009-02-30"));
        dlg.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.FromProblem()->isVisibleTo(&d));
        dlg.reject();
        return d.result();
    });
    Run(res::ID_FIND_MESSAGES);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(search()->Request().filter.folderKey, "Inbox");

    // Without the folder: both of Zoë's; one deleted from the results' list page.
    prompter.dialogs.push_back([](QDialog& d) {
        auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
        dlg.Folder()->setCurrentIndex(0);
        dlg.From()->clear();
        return int(QDialog::Accepted);
    });
    Run(res::ID_FIND_MESSAGES);
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (2)")));
    SelectRows({0});
    prompter.answers = {true};
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_EQ(tree()->SearchItem()->text(0), QStringLiteral("Search results (1)"));
    EXPECT_EQ(tree()->currentItem(), tree()->SearchItem());
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(FolderItem(1)->text(0), QStringLiteral("Inbox(2)"));  // the tree was rebuilt
    EXPECT_EQ(FolderItem(3)->text(0), QStringLiteral("Sent Items(0)"));
    // Another folder selected meanwhile, then the results item again.
    Select(FolderItem(1));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
    Select(tree()->SearchItem());
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Search);
    EXPECT_EQ(ListRows(), 1);
}

// After Find Messages the keys go to the search box: Escape returns to the folder shown before.
TEST_F(SearchWindow, EscapeAfterFindMessagesGoesBack) {
    tree()->setFocus(Qt::OtherFocusReason);
    prompter.dialogs.push_back([](QDialog& d) {
        static_cast<ui::CFindMessagesDlg&>(d).Words()->setText(QStringLiteral("birthday"));
        return int(QDialog::Accepted);
    });
    Run(res::ID_FIND_MESSAGES);
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (2)")));
    EXPECT_EQ(QApplication::focusWidget(), box());
    Key(Qt::Key_Escape);
    EXPECT_EQ(tree()->SearchItem(), nullptr);
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
}

}  // namespace
}  // namespace parvox
