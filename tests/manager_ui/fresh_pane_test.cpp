// After every change of the messages (an import, an edit, deleted messages, a deleted contact,
// Delete All, another program's change) the tree keeps its selection, or the nearest item when
// it went, and the pane shows the same page number within the new count, with a paging bar that
// agrees: icons, page list and count label.
#include "manager/database/import.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "manager/ui/tree_selection.h"
#include "tests/manager_ui/window_fixture.h"

#include <QComboBox>
#include <QLabel>

#include <filesystem>

namespace parvox::test {
namespace {

// n Inbox messages from `sender`, one minute apart from `first`, numbered from `from`.
std::string Inbox(int n, int64_t first = kMay2009, const std::string& sender = "\"Eve\" <+5>",
                  int from = 1) {
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, "Inbox", first + 60 * i, "", sender, "msg " + std::to_string(from + i));
    return b.File(static_cast<uint32_t>(n));
}

// Three contacts: Ann (+111) with 2 messages, Bob (+222) with 120, Cid (+333) with 1.
std::string ThreeContacts() {
    TransferBytes b;
    int n = 0;
    auto add = [&](const char* sender, int count) {
        for (int i = 0; i < count; ++i, ++n)
            AddSms(b, "Inbox", kMay2009 + 60 * n, "", sender, "text " + std::to_string(n));
    };
    add("\"Ann\" <+111>", 2);
    add("\"Bob\" <+222>", 120);
    add("\"Cid\" <+333>", 1);
    return b.File(static_cast<uint32_t>(n));
}

using ui::TreeSpot;
using Kind = TreeSpot::Kind;

TEST(TreeSelection, TheSameItemOrTheNearestContact) {
    const std::vector<std::string> now = {"+100", "+111", "+333"};
    struct Case {
        const char* what;
        TreeSpot before, after;
    };
    const Case cases[] = {
        {"nothing", TreeSpot(), TreeSpot()},
        {"a node", TreeSpot::Node(Kind::FoldersNode), TreeSpot::Node(Kind::FoldersNode)},
        {"a folder", TreeSpot::FolderAt(3), TreeSpot::FolderAt(3)},
        {"a contact that moved", TreeSpot::ContactAt("+333", 1), TreeSpot::ContactAt("+333", 2)},
        {"a contact that went", TreeSpot::ContactAt("+222", 2), TreeSpot::ContactAt("+333", 2)},
        {"the last one went", TreeSpot::ContactAt("+444", 3), TreeSpot::ContactAt("+333", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::SpotAfterRebuild(c.before, now), c.after) << c.what;
    EXPECT_EQ(ui::SpotAfterRebuild(TreeSpot::ContactAt("+1", 0), {}),
              TreeSpot::Node(Kind::ContactsNode));
}

TEST(TreeSelection, WhatThePaneShowsUnderATopLevelNode) {
    PaneSelection ann;
    ann.mode = ViewMode::Contact;
    ann.contactAddress = "+111";
    PaneSelection inbox;
    inbox.mode = ViewMode::Folder;
    inbox.folderPattern = "Inbox%";
    const TreeSpot node = TreeSpot::Node(Kind::ContactsNode);
    EXPECT_TRUE(ui::SameSelection(ui::ShownAfterRebuild(node, ann, {"+111"}), ann));
    EXPECT_EQ(ui::ShownAfterRebuild(node, ann, {"+222"}).mode, ViewMode::None);
    EXPECT_TRUE(ui::SameSelection(ui::ShownAfterRebuild(node, inbox, {}), inbox));
    // A folder or contact selected: that one, whatever the pane showed.
    EXPECT_TRUE(ui::SameSelection(ui::ShownAfterRebuild(TreeSpot::FolderAt(1), ann, {}), inbox));
    EXPECT_FALSE(ui::SameSelection(ann, inbox));
}

class FreshPaneTest : public WindowTest {
protected:
    // The paging bar agrees with page `current` of `count`: state, label, list and icons.
    void ExpectPage(int32_t count, int32_t current) {
        EXPECT_EQ(pane()->State(), (PageState{count, current}));
        EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), QStringLiteral("/%1").arg(count));
        QComboBox* pages = pane()->PageList();
        EXPECT_EQ(pages->count(), count ? count : 1);
        EXPECT_EQ(pages->currentText(), QString::number(current));
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::First), current > 1);
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::Prev), current > 1);
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::Next), current < count);
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::Last), current < count);
    }
    void StartOnANewDatabase() {
        app.reset();
        std::filesystem::remove(dir.File("db.smsdb"));
        Start();
    }
    QString FirstContent() const { return ListRows() ? Row(0).at(4) : QString(); }
    void ChoosePage(int page) {
        pane()->PageList()->setCurrentIndex(page - 1);
        pane()->OnPageChosen(page - 1);
    }
};

TEST_F(FreshPaneTest, ImportKeepsTheSelectionAndThePageWithTheNewCount) {
    ImportFile(Inbox(120));
    Select(FolderItem(1));
    ChoosePage(2);
    ExpectPage(3, 2);
    // 100 older messages go in before the page: the same page number shows other messages.
    ImportFile(Inbox(100, kMay2009 - 60 * 100, "\"Eve\" <+5>", 1000), "more.pvx");
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(220)");
    ExpectPage(5, 2);
    EXPECT_EQ(FirstContent(), "msg 1050");
    // Last Page leads to the last page of the new count.
    pane()->OnMove(PagingMove::Last);
    ExpectPage(5, 5);
    EXPECT_EQ(ListRows(), 20);
}

// Each change keeps the folder selected and the page number clamped to the new count.
TEST_F(FreshPaneTest, EveryChangeKeepsTheFolderAndClampsThePage) {
    struct Case {
        const char* change;
        std::function<void()> act;
        int32_t count, current, rows;
    };
    const Case cases[] = {
        {"an edit",
         [this] {
             SelectRows({0});
             prompter.dialogs.push_back([](QDialog& d) {
                 dynamic_cast<ui::CMessageEditDlg&>(d).TextBox()->setPlainText("edited");
                 d.accept();
                 return d.result();
             });
             pane()->ListPage()->OnEditMessage();
         },
         3, 3, 20},
        {"deleted rows: the last page goes",
         [this] {
             list()->selectAll();
             prompter.answers.push_back(true);
             pane()->ListPage()->OnDeleteMessage();
         },
         2, 2, 50},
        {"Delete All",
         [this] {
             prompter.dialogs.push_back([](QDialog& d) {
                 d.accept();
                 return d.result();
             });
             Run(32792);
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        StartOnANewDatabase();
        ImportFile(Inbox(120));
        Select(FolderItem(1));
        pane()->OnMove(PagingMove::Last);
        ExpectPage(3, 3);
        c.act();
        EXPECT_EQ(tree()->currentItem(), FolderItem(1));
        ExpectPage(c.count, c.current);
        EXPECT_EQ(ListRows(), c.rows);
        if (c.count == 0) {
            EXPECT_TRUE(rich()->toPlainText().isEmpty());
        }
    }
}

TEST_F(FreshPaneTest, AnotherProgramsChangeKeepsTheContactAndClampsThePage) {
    ImportFile(ThreeContacts());
    Select(ContactItem("+222"));
    pane()->OnMove(PagingMove::Last);
    ExpectPage(3, 3);
    CZorbelDoc other(dir.File("db.smsdb"));
    // The other program deletes 80 of Bob's messages and adds a contact that sorts first.
    ASSERT_EQ(SqliteExec(other.Db(), "delete from smsmsg where SendAddress = '+222' and "
                                     "MsgID > 42"),
              1);
    const std::string path = dir.File("other.pvx");
    WriteAll(path, Inbox(1, kMay2009 - 600, "\"Aaron\" <+100>"));
    ASSERT_FALSE(ImportTransferFile(other.Db(), path).error);
    ASSERT_TRUE(frame()->CheckOutsideChanges());
    EXPECT_EQ(tree()->currentItem(), ContactItem("+222"));
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()).size(), 4);
    ExpectPage(1, 1);
    EXPECT_EQ(ListRows(), 40);
}

TEST_F(FreshPaneTest, ADeletedContactGivesWayToTheNearestOne) {
    ImportFile(ThreeContacts());
    Select(ContactItem("+222"));
    pane()->OnMove(PagingMove::Next);
    ExpectPage(3, 2);
    // Bob goes: the contact now in his row is selected and shown from its first page.
    prompter.answers = {true};
    tree()->OnDeleteContact();
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+111(Ann)", "+333(Cid)"}));
    EXPECT_EQ(tree()->currentItem(), ContactItem("+333"));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Contact);
    EXPECT_EQ(pane()->Selection().contactAddress, "+333");
    ExpectPage(1, 1);
    EXPECT_EQ(FirstContent(), "text 122");
    // Cid was the last row: Ann, now last, takes his place.
    prompter.answers = {true};
    tree()->OnDeleteContact();
    EXPECT_EQ(tree()->currentItem(), ContactItem("+111"));
    ExpectPage(1, 1);
    EXPECT_EQ(ListRows(), 2);
    // No contact left: the Contacts node is selected and the pane shows nothing.
    prompter.answers = {true};
    tree()->OnDeleteContact();
    EXPECT_EQ(tree()->currentItem(), tree()->ContactsItem());
    EXPECT_EQ(pane()->Selection().mode, ViewMode::None);
    ExpectPage(0, 0);
    EXPECT_EQ(ListRows(), 0);
    EXPECT_TRUE(rich()->toPlainText().isEmpty());
    // Later changes do not bring back what went.
    ImportFile(Inbox(3, kMay2009 + 3600 * 24, "\"Bob\" <+222>"), "bob.pvx");
    EXPECT_EQ(tree()->currentItem(), tree()->ContactsItem());
    EXPECT_EQ(ListRows(), 0);
}

// A contact's received message in Deleted Items kept the contact in the tree with an empty
// pane. The question names it, and the contact leaves the tree with it. A number that is its
// own name reads as the number alone, in the tree and in the conversation's header.
TEST_F(FreshPaneTest, ADeletedContactTakesItsMessagesInDeletedItems) {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "", "\"Bob\" <+222>", "hi");
    AddSms(b, "Wastebox", kMay2009 + 60, "", "\"Bob\" <+222>", "old");
    AddSms(b, "Inbox", kMay2009 + 120, "", "\"+333\" <+333>", "who?");
    ImportFile(b.File(3));
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+333", "+222(Bob)"}));
    Select(ContactItem("+333"));
    EXPECT_EQ(rich()->toPlainText().split(QChar('\n')).value(0), "+333 2009-05-01 10:32:00");
    const QString plain = "Confirm to delete this contact and its SMS messages ?";
    Select(ContactItem("+222"));
    prompter.answers = {false};
    tree()->OnDeleteContact();
    EXPECT_EQ(prompter.questions.value(0),
              plain + "\nIts 1 received message in Deleted Items is deleted too.");
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()).size(), 2) << "answered no: nothing deleted";
    prompter.answers = {true};
    tree()->OnDeleteContact();
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+333"}));
    EXPECT_EQ(FolderItem(4)->text(0), "Deleted Items(0)");
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(1)");
    // Without messages in Deleted Items the question is the plain one.
    Select(ContactItem("+333"));
    prompter.answers = {true};
    tree()->OnDeleteContact();
    EXPECT_EQ(prompter.questions.value(2), plain);
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList());
}

TEST_F(FreshPaneTest, ATopLevelNodeStaysSelectedAndThePaneKeepsItsFolder) {
    ImportFile(Inbox(60));
    Select(FolderItem(1));
    pane()->OnMove(PagingMove::Next);
    Select(tree()->FoldersItem());  // selects nothing: the pane keeps the Inbox
    ImportFile(Inbox(60, kMay2009 + 3600 * 24, "\"Eve\" <+5>", 100), "more.pvx");
    EXPECT_EQ(tree()->currentItem(), tree()->FoldersItem());
    EXPECT_EQ(pane()->Selection().folderPattern, "Inbox%");
    ExpectPage(3, 2);
}

}  // namespace
}  // namespace parvox::test
