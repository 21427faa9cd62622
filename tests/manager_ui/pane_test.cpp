// The tree and the message pane together: import, selection, both pages, paging, menus and
// deletions.
#include "manager/resources/icons.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>

namespace parvox::test {
namespace {

// Ann (+111) writes twice to the owner (+999), who answers once; Bob (+222) writes into a
// subfolder of the Inbox; one draft.
std::string ConversationFile() {
    // The order of the calls matters, because the tests below expect the ids 1 to 5 to follow it.
    // The Inbox with its subfolder therefore holds ids 1, 3 and 4, the reply is id 2, and the
    // times run from 10:30:00 in steps of one minute.
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1", "\"Ann\" <+111>", "Hello there\nsecond line");
    AddSms(b, "Sentedbox", kMay2009 + 60, "\"Ann\" <+111> 1", "\"Me\" <+999>", "Hi Ann");
    AddSms(b, "Inbox", kMay2009 + 120, "", "\"Ann\" <+111>", "Bye");
    AddSms(b, "Inbox\\Family", kMay2009 + 180, "", "\"Bob\" <+222>", "Family news");
    AddSms(b, "Draft", kMay2009 + 240, "", "", "draft text");
    // The argument is the number of messages added above, so it has to change along with the
    // calls.
    return b.File(5);
}

// n messages in the Inbox from +5, one minute apart.
std::string InboxFile(int n) {
    // Message i is the same for any n, so a larger file starts with the very messages of a smaller
    // one. The test of the page list entries relies on that when it imports 160 messages over 120.
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, "Inbox", kMay2009 + 60 * i, "", "\"Eve\" <+5>", "message " + std::to_string(i + 1));
    return b.File(static_cast<uint32_t>(n));
}

// One text block of the conversation page as the reader sees it. The colour and the size are those
// of the start of the line; indented says just that there is a left margin, not how wide it is.
struct Line {
    QString text;
    QColor colour;
    bool indented;
    double pointSize;
};

std::vector<Line> Lines(ui::CConversationEdit* edit) {
    std::vector<Line> out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        // Just an empty block at the very end is dropped. The blank lines between entries, and the
        // one that closes the last entry, stay in the result and are counted by the tests. An
        // empty document gives an empty vector.
        if (b.text().isEmpty() && !b.next().isValid()) break;  // after the last line end
        // An empty block has no fragment to read, so its format comes from the block itself. For
        // other blocks the first fragment speaks for the whole line.
        const QTextCharFormat f = b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
        out.push_back({b.text(), f.foreground().color(), b.blockFormat().leftMargin() > 0,
                       f.fontPointSize()});
    }
    return out;
}

TEST_F(WindowTest, ImportBuildsTheTree) {
    ImportFile(ConversationFile());
    // ASSERT rather than EXPECT, since the next check indexes messages[0] and must not run on an
    // empty vector.
    ASSERT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n5 messages added, 0 already stored."}));
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    EXPECT_EQ(prompter.lastFilters,
              QStringList({"Parvox File(*.pvx)", "Phone Backup(*.bak)", "All Files(*)"}));
    // Counts include subfolders: the Inbox's 3 are Ann's two messages and Bob's one in
    // Inbox\Family. The names stored in the file differ from the labels: Sentedbox is counted
    // under Sent Items and Draft under Drafts.
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(1)", "Inbox(3)", "Outbox(0)", "Sent Items(1)",
                           "Deleted Items(0)"}));
    // The owner's number is no contact.
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+111(Ann)", "+222(Bob)"}));
    EXPECT_TRUE(tree()->ContactsItem()->isExpanded());
    // The pane keeps what it showed.
    EXPECT_EQ(pane()->Selection().mode, ViewMode::None);
}

TEST_F(WindowTest, ImportFailureLeavesTheTree) {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "", "\"Ann\" <+111>", "x");
    // A digest that does not match rejects the file as a whole, so the one message in it must not
    // show up in the Inbox count.
    ImportFile(b.FileWithBadDigest(1));
    EXPECT_EQ(prompter.MessageTexts(), QStringList({"File Validation Failed."}));
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(0)");
    // The nullopt has to be queued even for a cancelled dialog, because the prompter reports an
    // unscripted file question as a test failure.
    prompter.files.push_back(std::nullopt);  // cancelled: nothing at all
    Run(32774);
    // The prompter's list keeps growing through a test, so 1 here is the earlier failure message
    // and the cancelled dialog added nothing.
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(WindowTest, FolderPagesShowBothTabs) {
    ImportFile(ConversationFile());
    Select(FolderItem(1));  // Inbox, with its subfolder
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
    // The trailing % makes the pattern cover Inbox\Family as well, which is why Bob's message is
    // the third row.
    EXPECT_EQ(pane()->Selection().folderPattern, "Inbox%");
    ASSERT_EQ(ListRows(), 3);
    // The cells are sender, recipients, time, id and content. The line break of the stored text
    // becomes a space here, and the recipient loses the space before the bracket and the 1 that
    // followed it in the file.
    EXPECT_EQ(Row(0), QStringList({"Ann<+111> ", "\"Me\"<+999>", "2009-05-01 10:30:00", "1",
                                   "Hello there second line"}));
    EXPECT_EQ(Row(2), QStringList({"Bob<+222> ", "", "2009-05-01 10:33:00", "4", "Family news"}));

    // An entry takes three header lines, at least one text line and a blank one. The first entry
    // has one text line more and fills indexes 0 to 5, so the second starts at 6 and its
    // recipients are at 7.
    const std::vector<Line> lines = Lines(rich());
    // Each entry ends with a blank line; the first text spans two lines.
    ASSERT_EQ(lines.size(), 5u + 5u + 5u + 1u);
    const QColor blue(0, 0, 255), black(0, 0, 0);
    EXPECT_EQ(lines[0].text, "Sender:Ann<+111> ");
    EXPECT_EQ(lines[1].text, "Recipients:\"Me\"<+999>");
    EXPECT_EQ(lines[2].text, "Time:2009-05-01 10:30:00");
    EXPECT_EQ(lines[3].text, "Hello there");
    EXPECT_EQ(lines[4].text, "second line");
    EXPECT_EQ(lines[5].text, "");
    EXPECT_EQ(lines[7].text, "Recipients:");  // no recipients: nothing after the label
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(lines[size_t(i)].colour, blue) << i;
        EXPECT_FALSE(lines[size_t(i)].indented) << i;
    }
    for (int i : {3, 4}) {  // every line of a multi-line text is indented
        EXPECT_EQ(lines[size_t(i)].colour, black) << i;
        EXPECT_TRUE(lines[size_t(i)].indented) << i;
    }
    for (const Line& l : lines) EXPECT_EQ(l.pointSize, 10.0) << l.text.toStdString();
    const QTextBlock text = rich()->document()->findBlockByNumber(3);
    // The margin is 200/1440 of an inch turned into pixels, so it follows the screen's resolution:
    // at 96 dpi it is 200 * 96 / 1440, about 13.3.
    EXPECT_DOUBLE_EQ(text.blockFormat().leftMargin(), 200.0 * rich()->logicalDpiX() / 1440);
    EXPECT_TRUE(rich()->TextWithCrlf().startsWith("Sender:Ann<+111> \r\nRecipients:"));
}

// A text edited in the window ends without a line break, a text from the phone with one: both
// are parted from the next entry by one blank line.
TEST_F(WindowTest, EveryEntryEndsWithOneBlankLine) {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "", "\"Ann\" <+111>", "from the phone\n");
    AddSms(b, "Inbox", kMay2009 + 60, "", "\"Ann\" <+111>", "old text");
    AddSms(b, "Inbox", kMay2009 + 120, "", "\"Ann\" <+111>", "last\n");
    ImportFile(b.File(3));
    Select(FolderItem(1));
    // Row 1 is the middle message, so the edited text has an entry before it and one after it, and
    // a missing or doubled blank line would shift the lines that follow.
    SelectRows({1});
    // The script must be queued before the edit starts, because the prompter takes it from the
    // queue when the dialog is run. With none queued the dialog would count as rejected.
    prompter.dialogs.push_back([](QDialog& d) {
        // The cast to a reference throws if some other dialog is opened, so a wrong dialog fails
        // the test instead of being edited.
        auto& edit = dynamic_cast<ui::CMessageEditDlg&>(d);
        edit.TextBox()->SetText(QStringLiteral("edited in the window"));
        // Accepting sets the dialog's result, which is then returned just as if the user had
        // pressed OK.
        edit.accept();
        return d.result();
    });
    pane()->ListPage()->OnEditMessage();
    QStringList texts;
    for (const Line& l : Lines(rich())) texts << l.text;
    EXPECT_EQ(texts, QStringList({"Sender:Ann<+111> ", "Recipients:", "Time:2009-05-01 10:30:00",
                                  "from the phone", "",
                                  "Sender:Ann<+111> ", "Recipients:", "Time:2009-05-01 10:31:00",
                                  "edited in the window", "",
                                  "Sender:Ann<+111> ", "Recipients:", "Time:2009-05-01 10:32:00",
                                  "last", ""}));
    // The closing empty string is the blank line after the entry. It is added to a text that lacks
    // a final line break and not doubled for one that has it; an empty text gives a single empty
    // line.
    EXPECT_EQ(ui::EntryTextLines(QStringLiteral("a\r\nb")), QStringList({"a", "b", ""}));
    EXPECT_EQ(ui::EntryTextLines(QStringLiteral("a\n")), QStringList({"a", ""}));
    EXPECT_EQ(ui::EntryTextLines(QString()), QStringList({""}));
}

TEST_F(WindowTest, ContactPagesShowTheConversation) {
    ImportFile(ConversationFile());
    Select(ContactItem("+111"));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Contact);
    EXPECT_EQ(pane()->Selection().contactAddress, "+111");
    // The three rows are Ann's two messages and the reply sent to her, merged in order of time
    // although they lie in different folders.
    ASSERT_EQ(ListRows(), 3);
    // Received: no recipients cell; sent: no sender cell.
    EXPECT_EQ(Row(0), QStringList({"Ann<+111> ", "", "2009-05-01 10:30:00", "1",
                                   "Hello there second line"}));
    EXPECT_EQ(Row(1), QStringList({"", "\"Ann\"<+111>", "2009-05-01 10:31:00", "2", "Hi Ann"}));
    const std::vector<Line> lines = Lines(rich());
    // On this page the header is a single line, so an entry takes header, text and blank line. The
    // first text has two lines, which puts the second header at index 4.
    ASSERT_EQ(lines.size(), 4u + 3u + 3u);  // each entry and its blank line
    EXPECT_EQ(lines[0].text, "Ann<+111> 2009-05-01 10:30:00");
    EXPECT_EQ(lines[0].colour, QColor(0, 0, 255));
    EXPECT_EQ(lines[4].text, "Me<+999> 2009-05-01 10:31:00");
    // The header colour tells the direction: blue for what the contact wrote, green for what the
    // owner sent.
    EXPECT_EQ(lines[4].colour, QColor(0, 128, 64));
    EXPECT_EQ(lines[5].text, "Hi Ann");
    EXPECT_TRUE(lines[5].indented);
    // Selecting a top-level node leaves the pane as it is.
    Select(tree()->FoldersItem());
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Contact);
    EXPECT_EQ(ListRows(), 3);
}

TEST_F(WindowTest, AFolderItemStandsForItsFolderWhateverItsText) {
    ImportFile(InboxFile(3));
    // Labels that start like another folder's, or like none, select the item's own folder.
    for (const char* text : {"Outbox(3)", "renamed"}) {
        // Moves the selection away first. In the second round the Inbox would otherwise still be
        // current and the pane would still show the right answers from the first, so the checks
        // could pass without a new lookup.
        Select(FolderItem(0));
        FolderItem(1)->setText(0, QString::fromLatin1(text));
        Select(FolderItem(1));
        EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder) << text;
        EXPECT_EQ(pane()->Selection().folderPattern, "Inbox%") << text;
        EXPECT_EQ(ListRows(), 3) << text;
    }
}

TEST_F(WindowTest, ListColumnsAndTheHiddenId) {
    QHeaderView* h = list()->header();
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << list()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Sender", "Recipients", "Time", "", "Content"}));
    EXPECT_EQ(h->sectionSize(0), 120);
    EXPECT_EQ(h->sectionSize(2), 120);
    // The column has no width and no title, yet its cells are filled: the other tests read the
    // message id from cell 3.
    EXPECT_EQ(h->sectionSize(3), 0);
    EXPECT_EQ(h->sectionSize(4), 180);
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Neither a double-click nor a drag on its divider opens the id column.
    pane()->Tabs()->setCurrentIndex(1);
    // The header needs its real layout before positions are taken from it, so the list tab is
    // chosen, the window shown and the pending events handled first.
    frame()->show();
    QApplication::processEvents();
    // With a width of 0 the column's left and right edges fall together, so this point lies on the
    // divider between Time and Content.
    const int edge = h->sectionViewportPosition(3) + h->sectionSize(3);
    // Both kinds of press are followed by the same move and release, so the double-click is also
    // tested as the start of a drag.
    for (QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseButtonPress}) {
        QMouseEvent e(type, QPointF(edge, 5), h->viewport()->mapToGlobal(QPointF(edge, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
        // A move names no button as changed but the left one as held, which is what makes it a
        // drag. Going 80 pixels to the right would widen the column if it could be resized.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + 80, 5),
                         h->viewport()->mapToGlobal(QPointF(edge + 80, 5)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &move);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(edge + 80, 5),
                       h->viewport()->mapToGlobal(QPointF(edge + 80, 5)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &up);
        EXPECT_EQ(h->sectionSize(3), 0);
    }
}

TEST_F(WindowTest, PagingThroughAFolder) {
    // Pages hold 50 messages, and the cases sit at the edges: none, one exactly full page, one
    // message over it, and 120, which makes 50 + 50 + 20.
    struct Case {
        int messages;
        QStringList entries;
        QString label;
        int lastPageRows;
    };
    const Case cases[] = {{0, {"0"}, "/0", 0},
                          {50, {"1"}, "/1", 50},
                          {51, {"1", "2"}, "/2", 1},
                          {120, {"1", "2", "3"}, "/3", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        // Each case starts from an empty table, or the counts of the cases would mix. The
        // statement goes past the window, so the tree has to be filled again before it shows the
        // new state.
        Raw("delete from smsmsg");
        if (c.messages) ImportFile(InboxFile(c.messages), "n" + std::to_string(c.messages));
        tree()->FillTree();
        // The Inbox stays selected through the rebuild; selecting it anew shows page 1.
        Select(tree()->FoldersItem());
        Select(FolderItem(1));
        QStringList entries;
        for (int i = 0; i < pane()->PageList()->count(); ++i)
            entries << pane()->PageList()->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(pane()->PageList()->currentIndex(), 0);
        EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), c.label);
        EXPECT_FALSE(pane()->ButtonUsable(PagingMove::First));
        EXPECT_FALSE(pane()->ButtonUsable(PagingMove::Prev));
        const bool more = c.messages > 50;
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::Next), more);
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::Last), more);
        // QIcon has no comparison operator, so the cache keys are compared. This works as long as
        // loading the same number gives the same shared icon each time.
        EXPECT_EQ(pane()->Button(PagingMove::First)->icon().cacheKey(),
                  res::LoadIconRes(158).cacheKey());
        // Never disabled, whatever the icon.
        for (auto m : {PagingMove::First, PagingMove::Prev, PagingMove::Next, PagingMove::Last})
            EXPECT_TRUE(pane()->Button(m)->isEnabled());
        // First and Prev do nothing on page 1.
        pane()->Button(PagingMove::First)->click();
        pane()->Button(PagingMove::Prev)->click();
        // Without messages the current page is 0, not 1, and the clicks must not change that.
        EXPECT_EQ(pane()->State().currentPage, c.messages ? 1 : 0);
        pane()->Button(PagingMove::Last)->click();
        EXPECT_EQ(ListRows(), c.lastPageRows);
        EXPECT_FALSE(pane()->ButtonUsable(PagingMove::Last));
        EXPECT_EQ(pane()->ButtonUsable(PagingMove::First), more);
    }
    // 120 messages, now on page 3: Prev, then choose page 1 in the list.
    pane()->Button(PagingMove::Prev)->click();
    EXPECT_EQ(pane()->State().currentPage, 2);
    // Page 2 skips the first 50 messages, so its first row is number 51.
    EXPECT_EQ(Row(0).at(4), "message 51");
    EXPECT_EQ(pane()->Button(PagingMove::Next)->icon().cacheKey(),
              res::LoadIconRes(161).cacheKey());
    // The signal is emitted by hand because QComboBox sends activated for a user's choice, not
    // when code sets the index. Index 0 is page 1.
    emit pane()->PageList()->activated(0);
    EXPECT_EQ(pane()->State().currentPage, 1);
    EXPECT_EQ(Row(0).at(4), "message 1");
}

// A million messages give the page list thousands of entries: moving between pages keeps them,
// and they are made again only when the page count changes.
TEST_F(WindowTest, MovingBetweenPagesKeepsThePageListEntries) {
    ImportFile(InboxFile(120));
    Select(FolderItem(1));
    const auto entries = [&] {
        QStringList texts;
        for (int i = 0; i < pane()->PageList()->count(); ++i)
            texts << pane()->PageList()->itemText(i);
        return texts;
    };
    // Comparing the texts alone would miss a list that was cleared and refilled with the same
    // entries, so insertions into its model are counted. The counter object is destroyed before
    // the variable the lambda refers to, which ends the connection in time.
    int remade = 0;
    QObject counter;
    QObject::connect(pane()->PageList()->model(), &QAbstractItemModel::rowsInserted, &counter,
                     [&] { ++remade; });
    pane()->Button(PagingMove::Next)->click();
    EXPECT_EQ(pane()->PageList()->currentIndex(), 1);
    pane()->Button(PagingMove::Last)->click();
    EXPECT_EQ(pane()->PageList()->currentIndex(), 2);
    emit pane()->PageList()->activated(0);
    EXPECT_EQ(pane()->PageList()->currentIndex(), 0);
    Select(FolderItem(1));
    EXPECT_EQ(remade, 0);
    EXPECT_EQ(entries(), QStringList({"1", "2", "3"}));
    // One more page, then none: the entries follow.
    ImportFile(InboxFile(160), "more");
    Select(FolderItem(1));
    // The 120 messages stored before are not added again, so there are 160 and not 280: 50 + 50 +
    // 50 + 10 makes four pages, where 280 would make six.
    EXPECT_EQ(entries(), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(pane()->PageList()->currentIndex(), 0);
    Raw("delete from smsmsg");
    tree()->FillTree();
    Select(FolderItem(1));
    // An empty folder still has one entry, 0, which is replaced rather than kept when messages
    // arrive.
    EXPECT_EQ(entries(), QStringList({"0"}));
    ImportFile(InboxFile(50), "one");
    Select(FolderItem(1));
    EXPECT_EQ(entries(), QStringList({"1"}));
}

TEST_F(WindowTest, ChoosingTheShownPageDoesNotReload) {
    ImportFile(InboxFile(120));
    Select(FolderItem(1));
    // Counts the reloads of the list page.
    int reloads = 0;
    QObject counter;
    QObject::connect(list()->model(), &QAbstractItemModel::modelReset, &counter,
                     [&] { ++reloads; });
    emit pane()->PageList()->activated(0);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(pane()->State().currentPage, 1);
    EXPECT_EQ(ListRows(), 50);
}

TEST_F(WindowTest, TabsSwitchThePages) {
    // A widget counts as visible only once its window is shown, so without this the check for the
    // list page would fail whatever tab is chosen.
    frame()->show();
    pane()->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(pane()->ListPage()->isVisible());
    EXPECT_FALSE(pane()->ConversationPage()->isVisible());
    pane()->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(pane()->ListPage()->isVisible());
    // The pages fill the tab control below its tabs.
    EXPECT_EQ(pane()->ConversationPage()->geometry(),
              QRect(0, 20, pane()->width() - 3, pane()->height() - 48));
    EXPECT_EQ(rich()->geometry(), pane()->ConversationPage()->rect());
}

TEST_F(WindowTest, ConversationContextMenu) {
    ImportFile(ConversationFile());
    Select(FolderItem(1));
    // Leaves the cursor at the start with nothing selected, which is why Copy is gray in the first
    // menu.
    rich()->moveCursor(QTextCursor::Start);
    // One choice is used up per menu: the first is dismissed, the second selects everything, the
    // third copies. The order matters because Copy becomes usable after the selection.
    prompter.menuChoices = {"", "Select &All Text   (Ctrl+A)", "&Copy The Text     (Ctrl+C)"};
    rich()->ShowContextMenu(QPoint(10, 10));
    ASSERT_EQ(prompter.menus.size(), 1u);
    EXPECT_EQ(prompter.menus[0].texts,
              QStringList({"&Copy The Text     (Ctrl+C)", "Select &All Text   (Ctrl+A)"}));
    EXPECT_FALSE(prompter.menus[0].enabled[0]);
    EXPECT_TRUE(prompter.menus[0].enabled[1]);
    rich()->ShowContextMenu(QPoint(10, 10));  // Select All
    rich()->ShowContextMenu(QPoint(10, 10));  // now Copy is usable
    EXPECT_TRUE(prompter.menus[2].enabled[0]);
    const QString copied = QApplication::clipboard()->text();
    // The clipboard text has CRLF line ends, unlike the document, which keeps its lines as
    // separate blocks.
    EXPECT_TRUE(copied.startsWith("Sender:Ann<+111> \r\nRecipients:")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("Family news"));
}

TEST_F(WindowTest, ListContextMenuGraysEditUnlessOneRow) {
    ImportFile(ConversationFile());
    Select(FolderItem(1));
    frame()->show();
    pane()->Tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    SelectRows({0, 1, 2});
    const QPoint onRow = OnListRow(1);
    // Three dismissals are queued though two menus are expected. A wrong third menu would then be
    // caught by the count below, and the unused answer is cleared at the end.
    prompter.menuChoices = {"", "", ""};
    pane()->ListPage()->RightClickAt(onRow);
    ASSERT_EQ(prompter.menus.size(), 1u);
    EXPECT_EQ(prompter.menus[0].texts, QStringList({"Edit Message", "Delete Message"}));
    EXPECT_FALSE(prompter.menus[0].Enabled("Edit Message"));
    EXPECT_TRUE(prompter.menus[0].Enabled("Delete Message"));
    SelectRows({1});
    pane()->ListPage()->RightClickAt(onRow);
    EXPECT_TRUE(prompter.menus[1].Enabled("Edit Message"));
    // Below the rows: no menu.
    pane()->ListPage()->RightClickAt(QPoint(5, list()->viewport()->height() - 2));
    EXPECT_EQ(prompter.menus.size(), 2u);
    prompter.menuChoices.clear();
}

TEST_F(WindowTest, DeletingSelectedMessages) {
    ImportFile(ConversationFile());
    Select(FolderItem(1));
    // Rows 0 and 2 of the Inbox are ids 1 and 4; id 3, between them, must survive.
    SelectRows({0, 2});
    prompter.menuChoices = {"Delete Message"};
    // The first answer goes to the menu command and the second to the direct call. Both act on the
    // same selection, so it has to outlast the No.
    prompter.answers = {false, true};
    pane()->ListPage()->RightClickAt(OnListRow(0));
    EXPECT_EQ(Count("select count(*) from smsmsg"), 5);  // No: nothing deleted
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_EQ(prompter.questions,
              QStringList({"Confirm to delete the selected messages ?",
                           "Confirm to delete the selected messages ?"}));
    EXPECT_EQ(Count("select count(*) from smsmsg"), 3);
    // The deletion must also remove the rows in msgrec that refer to the messages, not just the
    // messages themselves.
    EXPECT_EQ(Count("select count(*) from msgrec where msgid in (1, 4)"), 0);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(1)");
    // The page reloaded with what is left.
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(Row(0).at(3), "3");
    // Bob's one message was id 4, so he leaves the contacts; Ann stays through the messages that
    // are left.
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+111(Ann)"}));
    // The last one: an empty list at page 0 of 0.
    SelectRows({0});
    prompter.answers = {true};
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(FolderItem(1)->text(0), "Inbox(0)");
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(pane()->State(), (PageState{0, 0}));
    EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), "/0");
    EXPECT_TRUE(prompter.messages.size() == 1u);  // only the import's
}

TEST_F(WindowTest, ContactMenuAndDeletion) {
    ImportFile(ConversationFile());
    frame()->show();
    QApplication::processEvents();
    QTreeWidgetItem* ann = ContactItem("+111");
    // The rectangle is a copy taken while the tree is laid out, and it gives the row's height for
    // both clicks below.
    const QRect rect = tree()->visualItemRect(ann);
    // On a folder: no menu.
    tree()->RightClickAt(tree()->visualItemRect(FolderItem(1)).center() -
                         QPoint(tree()->visualItemRect(FolderItem(1)).width() / 2 - 10, 0));
    EXPECT_TRUE(prompter.menus.empty());
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));  // on the icon: selected
    // Right of the label: the menu, without a new selection.
    prompter.menuChoices = {""};
    tree()->RightClickAt(QPoint(tree()->viewport()->width() - 2, rect.center().y()));
    ASSERT_EQ(prompter.menus.size(), 1u);
    EXPECT_EQ(prompter.menus[0].texts, QStringList({"&Delete sms of this contact"}));
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    // On the label: selected, and the command acts on it after Yes.
    prompter.menuChoices = {"&Delete sms of this contact"};
    // The answer to the question that follows the menu choice must be ready beforehand, since an
    // unscripted question gets No and nothing would be deleted.
    prompter.answers = {true};
    tree()->RightClickAt(QPoint(rect.left() + 40, rect.center().y()));
    EXPECT_EQ(prompter.questions,
              QStringList({"Confirm to delete this contact and its SMS messages ?"}));
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()), QStringList({"+222(Bob)"}));
    // Both directions of the conversation go: the Inbox loses Ann's two messages and Sent Items
    // the reply to her. The draft has no address and stays.
    EXPECT_EQ(TreeTexts(tree()->FoldersItem()),
              QStringList({"Drafts(1)", "Inbox(1)", "Outbox(0)", "Sent Items(0)",
                           "Deleted Items(0)"}));
    // Bob, now in Ann's row, is selected and his conversation shown from page 1.
    EXPECT_EQ(tree()->currentItem(), ContactItem("+222"));
    // The pane showed the Inbox until the click on Ann, so contact mode here comes from the
    // selections made in the contacts branch.
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Contact);
    EXPECT_EQ(pane()->Selection().contactAddress, "+222");
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(Row(0).at(4), "Family news");
    EXPECT_EQ(pane()->State(), (PageState{1, 1}));
}

}  // namespace
}  // namespace parvox::test
