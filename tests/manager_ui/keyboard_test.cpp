// The window driven by the keyboard, as a person does: every key goes to the widget that has
// the focus, after a real click where a person would click.
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "manager/ui/warning_dialog.h"
#include "tests/manager_ui/window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextLayout>

namespace parvox::test {
namespace {

// n Inbox messages from Ann, one a minute; "message 1" is the oldest.
std::string InboxMessages(int n) {
    TransferBytes b;
    for (int i = 1; i <= n; ++i)
        AddSms(b, "Inbox", kMay2009 + 60 * i, "\"Me\" <+999> 1", "\"Ann\" <+111>",
               "message " + std::to_string(i));
    return b.File(static_cast<uint32_t>(n));
}

class KeyboardTest : public WindowTest {
protected:
    // Shows a window and makes it the active one, as a click on it would.
    static void Activate(QWidget& window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    // A key pressed and released at the widget that has the focus.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }
    static void Type(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
    static void Click(QWidget* widget, QPoint at) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    void ClickItem(QTreeWidgetItem* item) {
        Click(tree()->viewport(), tree()->visualItemRect(item).center());
    }
    std::string Stored(int id) {
        auto rows = SqliteQuery(db(), "select Subject from smsmsg where msgid = " +
                                          std::to_string(id));
        return rows && !rows->empty() ? GetText(rows->front(), "Subject") : "?";
    }
};

TEST_F(KeyboardTest, TypingAPageNumberChangesNoPage) {
    ImportFile(InboxMessages(200));  // 4 pages
    Select(FolderItem(1));
    Activate(*frame());
    int reloads = 0;
    QObject counter;
    QObject::connect(list()->model(), &QAbstractItemModel::modelReset, &counter,
                     [&] { ++reloads; });
    QComboBox* pages = pane()->PageList();
    Click(pages->lineEdit(), pages->lineEdit()->rect().center());
    ASSERT_TRUE(pages->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == pages);
    // An existing page and one beyond the last: neither loads, the field shows the page shown.
    for (const char* typed : {"3", "9"}) {
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QString::fromLatin1(typed));
        EXPECT_EQ(pages->currentText(), typed);
        Press(Qt::Key_Return);
        EXPECT_EQ(pane()->State().currentPage, 1) << typed;
        EXPECT_EQ(reloads, 0) << typed;
        EXPECT_EQ(Row(0).at(4), "message 1") << typed;
        EXPECT_EQ(pages->currentText(), "1") << typed;
        EXPECT_EQ(pages->currentIndex(), 0) << typed;
    }
    // Choosing an entry with the arrow keys still pages.
    Press(Qt::Key_Down);
    EXPECT_EQ(pane()->State().currentPage, 2);
    EXPECT_EQ(Row(0).at(4), "message 51");
    // Text left in the field when the focus moves on gives way to the page shown.
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("4");
    Press(Qt::Key_Tab);
    EXPECT_EQ(pages->currentText(), "2");
    EXPECT_EQ(pane()->State().currentPage, 2);
}

TEST_F(KeyboardTest, EditDialogKeysSaveBreakLinesAndMoveTheFocus) {
    ImportFile(InboxMessages(1));
    Select(FolderItem(1));
    pane()->Tabs()->setCurrentIndex(1);
    SelectRows({0});
    QString tip;
    QStringList focusAfterTab;
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& edit = dynamic_cast<ui::CMessageEditDlg&>(d);
        ui::CLongTextEdit* box = edit.TextBox();
        tip = box->toolTip();
        Activate(d);
        EXPECT_EQ(QApplication::focusWidget(), box);
        Press(Qt::Key_End, Qt::ControlModifier);
        Type(" and");
        Press(Qt::Key_Return, Qt::ControlModifier);
        Type("more");
        EXPECT_EQ(box->Text(), "message 1 and\nmore");
        // Tab and Shift+Tab move the focus and type nothing.
        Press(Qt::Key_Tab);
        focusAfterTab << QApplication::focusWidget()->objectName();
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        focusAfterTab << QApplication::focusWidget()->objectName();
        EXPECT_EQ(box->Text(), "message 1 and\nmore");
        // Return is the default button's: Save.
        Press(Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    pane()->ListPage()->OnEditMessage();
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_EQ(focusAfterTab, QStringList({"saveButton", "messageText"}));
    EXPECT_TRUE(tip.contains("Ctrl+Return")) << tip.toStdString();
    EXPECT_EQ(Stored(1), "message 1 and\r\nmore");
    EXPECT_EQ(Row(0).at(4), "message 1 and more");
}

TEST_F(KeyboardTest, TheTreeWalksByKeysAndAClickMovesToThePane) {
    TransferBytes b;
    AddSms(b, "Draft", kMay2009, "\"Ann\" <+111> 1", "", "draft");
    AddSms(b, "Inbox", kMay2009 + 60, "\"Me\" <+999> 1", "\"Ann\" <+111>", "from Ann");
    AddSms(b, "Inbox", kMay2009 + 120, "\"Me\" <+999> 1", "\"Bob\" <+222>", "from Bob");
    AddSms(b, "Sentedbox", kMay2009 + 180, "\"Ann\" <+111> 1", "\"Me\" <+999>", "to Ann");
    ImportFile(b.File(4));
    Activate(*frame());
    // A click on a folder shows it and moves the focus to the pane.
    ClickItem(FolderItem(1));
    EXPECT_EQ(pane()->Selection().folderPattern, "Inbox%");
    EXPECT_EQ(QApplication::focusWidget(), rich());

    // Keys in the tree: the pane follows, the focus stays in the tree.
    ClickItem(tree()->FoldersItem());  // a node: nothing shown, the tree has the focus
    ASSERT_EQ(QApplication::focusWidget(), tree());
    QTreeWidgetItem* contacts = tree()->ContactsItem();
    ASSERT_EQ(contacts->childCount(), 2);
    QTreeWidgetItem* firstContact = contacts->child(0);
    QTreeWidgetItem* lastContact = contacts->child(1);
    const std::pair<int, QTreeWidgetItem*> steps[] = {
        {Qt::Key_Down, FolderItem(0)},      {Qt::Key_Down, FolderItem(1)},
        {Qt::Key_End, lastContact},         {Qt::Key_Up, firstContact},
        {Qt::Key_Home, tree()->FoldersItem()},  // a node: the pane keeps its messages
        {Qt::Key_PageDown, lastContact},    {Qt::Key_PageUp, tree()->FoldersItem()},
    };
    PaneSelection expected;
    for (const auto& [key, item] : steps) {
        const std::string name = item->text(0).toStdString();
        if (const FolderEntry* folder = tree()->FolderOf(item))
            expected = {ViewMode::Folder, {}, folder->pattern};
        else if (const CSmsRecNameList* contact = tree()->ContactOf(item))
            expected = {ViewMode::Contact, contact->Address(), {}};
        Press(key);
        EXPECT_EQ(tree()->currentItem(), item) << name;
        EXPECT_EQ(QApplication::focusWidget(), tree()) << name;
        EXPECT_EQ(pane()->Selection().mode, expected.mode) << name;
        EXPECT_EQ(pane()->Selection().folderPattern, expected.folderPattern) << name;
        EXPECT_EQ(pane()->Selection().contactAddress, expected.contactAddress) << name;
    }
    EXPECT_EQ(pane()->State().currentPage, 1);
    // A click again moves to the pane.
    ClickItem(FolderItem(0));
    EXPECT_EQ(QApplication::focusWidget(), rich());
    EXPECT_EQ(Row(0).at(4), "draft");
}

// A click on the "Message Edit" tab hands the keyboard to the list, wherever it was: Down then
// walks the rows, not the tree's folders, and typing starts no search.
TEST_F(KeyboardTest, ClickingATabGivesItsPageTheKeyboard) {
    ImportFile(InboxMessages(5));
    Activate(*frame());
    QTabBar* tabs = pane()->Tabs();
    for (const char* from : {"conversation", "tree"}) {
        SCOPED_TRACE(from);
        ClickItem(FolderItem(0));
        ClickItem(FolderItem(1));  // a new folder: the focus goes to the conversation
        ASSERT_EQ(QApplication::focusWidget(), rich());
        if (std::string(from) == "tree") {
            tree()->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), tree());
        }
        Click(tabs, tabs->tabRect(1).center());
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), list());
        EXPECT_EQ(list()->currentIndex().row(), 0);
        Press(Qt::Key_Down);
        EXPECT_EQ(pane()->Selection().folderPattern, "Inbox%");
        EXPECT_EQ(list()->currentIndex().row(), 1);
        // And back: the conversation has it.
        Click(tabs, tabs->tabRect(0).center());
        EXPECT_EQ(QApplication::focusWidget(), rich());
    }
    // A click on the tab already shown gives its page the keyboard too.
    tree()->setFocus(Qt::OtherFocusReason);
    Click(tabs, tabs->tabRect(0).center());
    EXPECT_EQ(QApplication::focusWidget(), rich());
}

// Ctrl+Tab and Ctrl+PageDown go to the other tab, Ctrl+Shift+Tab and Ctrl+PageUp back; the page
// shown gets the keyboard.
TEST_F(KeyboardTest, ControlKeysSwitchTheTabs) {
    ImportFile(InboxMessages(3));
    Activate(*frame());
    ClickItem(FolderItem(1));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const auto& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_EQ(pane()->Tabs()->currentIndex(), step.tab) << step.key;
        EXPECT_EQ(QApplication::focusWidget(),
                  step.tab ? static_cast<QWidget*>(list()) : rich())
            << step.key;
    }
    // From the tree too.
    tree()->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pane()->Tabs()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), rich());
}

// On the list: Delete deletes the selected rows after the same question, Return edits the row;
// after either the list stays on the row it was on.
TEST_F(KeyboardTest, DeleteAndReturnOnTheRowsAndTheRowStays) {
    ImportFile(InboxMessages(8));
    Activate(*frame());
    ClickItem(FolderItem(1));
    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), list());
    ASSERT_EQ(list()->currentIndex().row(), 0);
    for (int i = 0; i < 3; ++i) Press(Qt::Key_Down);
    ASSERT_EQ(list()->currentIndex().row(), 3);
    EXPECT_EQ(Row(3).at(4), "message 4");

    // Return opens Edit on the row; Return there saves.
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& edit = dynamic_cast<ui::CMessageEditDlg&>(d);
        Activate(d);
        EXPECT_EQ(edit.TextBox()->Text(), "message 4");
        Press(Qt::Key_End, Qt::ControlModifier);
        Type(" edited");
        Press(Qt::Key_Return);
        return d.result();
    });
    Press(Qt::Key_Return);
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_EQ(Stored(4), "message 4 edited");
    EXPECT_EQ(list()->currentIndex().row(), 3);
    EXPECT_EQ(list()->SelectedRows(), std::vector<int>({3}));
    Activate(*frame());
    list()->setFocus(Qt::OtherFocusReason);

    // Shift+Down selects two rows; Delete asks once and deletes both. Answering No keeps them.
    Press(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(list()->SelectedRows(), std::vector<int>({3, 4}));
    prompter.answers = {false, true};
    Press(Qt::Key_Delete);
    EXPECT_EQ(ListRows(), 8);
    Press(Qt::Key_Delete);
    EXPECT_EQ(prompter.questions,
              QStringList({"Confirm to delete the selected messages ?",
                           "Confirm to delete the selected messages ?"}));
    EXPECT_EQ(ListRows(), 6);
    EXPECT_EQ(Count("select count(*) from smsmsg where Subject like 'message 4%' or "
                    "Subject = 'message 5'"),
              0);
    // The current row is where it was: the message after the deleted ones is there now.
    EXPECT_EQ(list()->currentIndex().row(), 4);
    EXPECT_EQ(Row(4).at(4), "message 7");
    // Delete with no row selected does nothing.
    list()->clearSelection();
    Press(Qt::Key_Delete);
    EXPECT_EQ(prompter.questions.size(), 2);
}

// The lines a word-wrapping label shows its text in, laid out as the label lays it out.
QStringList ShownLines(const QLabel& label) {
    QString text = label.text();
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        QString shown = text.mid(line.textStart(), line.textLength());
        lines << shown.remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}

TEST_F(KeyboardTest, DeleteAllWarnsOnTwoLinesAndReturnCancels) {
    ImportFile(InboxMessages(3));
    QStringList lines;
    bool cancelIsDefault = false;
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& warning = dynamic_cast<ui::CDeleteAllMessagesDlg&>(d);
        Activate(d);
        lines = ShownLines(*warning.WarningText());
        cancelIsDefault = d.findChild<QPushButton*>("cancelButton")->isDefault();
        Press(Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    Run(32792);
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_EQ(lines, QStringList({"Are you sure to delete all folders' messages?",
                                  "Click 'OK' and all messages will be lost!"}));
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_EQ(Count("select count(*) from smsmsg"), 3);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(3)");
}

}  // namespace
}  // namespace parvox::test
