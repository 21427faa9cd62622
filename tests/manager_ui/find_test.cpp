// Find Messages and the results' name, driven by keys sent to the focused widget: a day that is
// no day keeps the dialog open with its reason beside the field; the results name the filters
// in force and Escape drops them; a search that cannot be read empties the results and says why
// in their name; leaving the results shows the page that was shown before.
#include "manager/resources/resource.h"
#include "manager/ui/search_box.h"
#include "manager/ui/search_title.h"
#include "manager/ui/warning_dialog.h"
#include "tests/manager_ui/search_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>

namespace parvox {
namespace {

using test::AddSms;

// Noon (UTC) of a day, in seconds since 1970: on that day in every European zone.
int64_t Noon(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{m} / d};
    return duration_cast<seconds>(day.time_since_epoch()).count() + 12 * 3600;
}

class FindTest : public test::SearchWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        test::TransferBytes b;
        struct Message {
            const char* folder;
            int64_t when;
            const char* text;
        };
        const Message messages[] = {
            {"Inbox", Noon(2009, 6, 1), "lunch at noon"},
            {"Inbox", Noon(2010, 3, 1), "lunch on friday"},
            {"Inbox", Noon(2012, 7, 1), "lunch with Ann"},
            {"Inbox", Noon(2013, 12, 31), "a last lunch"},  // the range's last day counts
            {"Inbox", Noon(2014, 1, 1), "new year lunch"},
            {"Inbox", Noon(2011, 1, 1), "dinner"},
            {"Sentedbox", Noon(2011, 1, 1), "lunch sent"},
            {"Wastebox", Noon(2011, 5, 5), "lunch deleted"},
        };
        for (const Message& m : messages)
            AddSms(b, m.folder, m.when, "\"Me\" <+999> 1", "\"Ann\" <+111>", m.text);
        ImportFile(b.File(static_cast<uint32_t>(std::size(messages))));
        prompter.messages.clear();  // "Import Succeeded."
        search()->SetDelayMs(0);
        Select(FolderItem(1));  // Inbox
    }

    static void Activate(QWidget& window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }
    static void Keys(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
    // Find Messages for "lunch" in the Inbox from 2010 to 2013, typed as a person types.
    void FindFilteredLunch() {
        prompter.dialogs.push_back([](QDialog& d) {
            auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
            Activate(d);
            dlg.Words()->setFocus(Qt::OtherFocusReason);
            Keys(QStringLiteral("lunch"));
            dlg.Folder()->setFocus(Qt::OtherFocusReason);
            Keys(QStringLiteral("I"));  // the combo box picks "Inbox"
            dlg.From()->setFocus(Qt::OtherFocusReason);
            Keys(QStringLiteral("2010-01-01"));
            dlg.To()->setFocus(Qt::OtherFocusReason);
            Keys(QStringLiteral("2013-12-31"));
            Press(Qt::Key_Return);
            return d.result();
        });
        Run(res::ID_FIND_MESSAGES);
        ASSERT_TRUE(prompter.dialogs.empty());
        Activate(*frame());  // the window is active again once the dialog closed
    }
};

// A day that is no day: the dialog stays open with everything typed, the reason in red beside
// that field, the focus there with the text selected; the corrected day closes it and searches.
TEST_F(FindTest, ABadDayKeepsTheDialogOpenWithTheReasonBesideTheField) {
    bool stayed = false;
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
        Activate(d);
        dlg.Words()->setFocus(Qt::OtherFocusReason);
        Keys(QStringLiteral("lunch"));
        dlg.From()->setFocus(Qt::OtherFocusReason);
        Keys(QStringLiteral("2010-13-45"));
        dlg.To()->setFocus(Qt::OtherFocusReason);
        Keys(QStringLiteral("2013-12-31"));
        Press(Qt::Key_Return);
        stayed = d.isVisible() && d.result() != QDialog::Accepted;
        EXPECT_TRUE(stayed);
        EXPECT_EQ(dlg.Words()->text(), "lunch");
        EXPECT_EQ(dlg.From()->text(), "2010-13-45");
        EXPECT_EQ(dlg.To()->text(), "2013-12-31");
        QLabel* reason = dlg.FromProblem();
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), "'2010-13-45' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01.");
        EXPECT_EQ(reason->palette().color(QPalette::WindowText), ui::kWarningRed);
        EXPECT_FALSE(dlg.ToProblem()->isVisible());
        // Beside the field: on its row, to its right.
        const QRect field(dlg.From()->mapTo(&d, QPoint()), dlg.From()->size());
        const QRect shown(reason->mapTo(&d, QPoint()), reason->size());
        EXPECT_GE(shown.left(), field.right());
        EXPECT_LT(shown.top(), field.bottom());
        EXPECT_GT(shown.bottom(), field.top());
        // The keys are at the field to mend; typing replaces the bad day and takes the reason away.
        EXPECT_EQ(QApplication::focusWidget(), dlg.From());
        EXPECT_EQ(dlg.From()->selectedText(), "2010-13-45");
        Keys(QStringLiteral("2010-01-01"));
        EXPECT_FALSE(reason->isVisible());
        Press(Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    Run(res::ID_FIND_MESSAGES);
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_TRUE(stayed);
    ASSERT_TRUE(WaitForItem("Search results (5): 2010-01-01 to 2013-12-31"));
    EXPECT_TRUE(prompter.messages.empty());
}

// Typing the same word again keeps the filters, and the results' name says so; Escape drops
// them and searches every message; the next Escape goes back to the Inbox.
TEST_F(FindTest, TheResultsNameTheirFiltersAndEscapeDropsThem) {
    FindFilteredLunch();
    ASSERT_TRUE(WaitForItem("Search results (3): Inbox, 2010-01-01 to 2013-12-31"));
    // Cut short in a narrow tree, the name is whole in its tooltip and the status bar.
    EXPECT_EQ(tree()->SearchItem()->toolTip(0), tree()->SearchItem()->text(0));
    EXPECT_EQ(frame()->StatusMessage()->text(),
              "Narrowed to Inbox, 2010-01-01 to 2013-12-31; Escape in the search box drops the "
              "filters.");
    ASSERT_EQ(QApplication::focusWidget(), box());
    Press(Qt::Key_A, Qt::ControlModifier);
    Keys(QStringLiteral("friday"));
    ASSERT_TRUE(WaitForItem("Search results (1): Inbox, 2010-01-01 to 2013-12-31"));
    Press(Qt::Key_A, Qt::ControlModifier);
    Keys(QStringLiteral("lunch"));
    ASSERT_TRUE(WaitForItem("Search results (3): Inbox, 2010-01-01 to 2013-12-31"));
    EXPECT_EQ(ListRows(), 3);

    Press(Qt::Key_Escape);
    ASSERT_TRUE(WaitForItem("Search results (7)"));
    EXPECT_EQ(box()->text(), "lunch");
    EXPECT_EQ(ListRows(), 7);
    EXPECT_EQ(frame()->StatusMessage()->text(), "Ready");
    EXPECT_EQ(search()->Request().filter, SearchFilter{});
    // Find Messages now starts without them.
    prompter.dialogs.push_back([](QDialog& d) {
        auto& dlg = static_cast<ui::CFindMessagesDlg&>(d);
        EXPECT_EQ(dlg.Folder()->currentIndex(), 0);
        EXPECT_EQ(dlg.From()->text(), "");
        return int(QDialog::Rejected);
    });
    Run(res::ID_FIND_MESSAGES);

    box()->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Escape);
    EXPECT_EQ(tree()->SearchItem(), nullptr);
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    EXPECT_EQ(pane()->Selection().mode, ViewMode::Folder);
}

// A double quote without its closing one: the results of the words before go, the item says
// why, and a later change of the messages counts nothing again (no box).
TEST_F(FindTest, AnUnreadableSearchEmptiesTheResultsAndSaysWhyInTheirName) {
    Type(QStringLiteral("lunch"));
    ASSERT_TRUE(WaitForItem("Search results (7)"));
    ASSERT_EQ(ListRows(), 7);
    Keys(QStringLiteral(" \"fri"));
    ASSERT_TRUE(WaitForItem("Search results: The search has a double quote without its closing one."));
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(rich()->toPlainText(), "");
    EXPECT_EQ(pane()->State(), (PageState{0, 0}));
    EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), "/0");
    EXPECT_EQ(tree()->currentItem(), tree()->SearchItem());

    // An import meanwhile rebuilds the tree; the empty results stay as they are, unasked.
    test::TransferBytes b;
    AddSms(b, "Inbox", Noon(2012, 1, 1), "\"Me\" <+999> 1", "\"Bo\" <+222>", "lunch again");
    ImportFile(b.File(1), "more.pvx");
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"Import Succeeded.\n1 message added, 0 already stored."}));
    EXPECT_EQ(tree()->SearchItem()->text(0),
              "Search results: The search has a double quote without its closing one.");
    EXPECT_EQ(ListRows(), 0);
    // Another folder and back to the item: still nothing, still said.
    Select(FolderItem(1));
    Select(tree()->SearchItem());
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(tree()->SearchItem()->text(0),
              "Search results: The search has a double quote without its closing one.");

    // The closing quote: the phrase is found.
    Type(QStringLiteral("day\""));
    ASSERT_TRUE(WaitForItem("Search results (1)"));
    EXPECT_EQ(Row(0)[4], "lunch on friday");
    EXPECT_EQ(prompter.messages.size(), 1u);
}

// Escape, or emptying the box, shows the folder on the page it showed before the search.
TEST_F(FindTest, LeavingTheResultsShowsThePageShownBefore) {
    test::TransferBytes b;
    for (int i = 0; i < 120; ++i)
        AddSms(b, "Inbox", Noon(2009, 7, 1) + 60 * i, "\"Me\" <+999> 1", "\"Cy\" <+333>",
               "note " + std::to_string(i));
    ImportFile(b.File(120), "many.pvx");
    Select(FolderItem(1));
    ASSERT_EQ(pane()->State(), (PageState{3, 1}));
    pane()->OnMove(PagingMove::Last);
    ASSERT_EQ(pane()->State().currentPage, 3);
    const QString firstRow = Row(0)[4];

    Type(QStringLiteral("lunch"));
    ASSERT_TRUE(WaitForItem("Search results (7)"));
    Press(Qt::Key_Escape);
    EXPECT_EQ(tree()->currentItem(), FolderItem(1));
    EXPECT_EQ(pane()->State(), (PageState{3, 3}));
    EXPECT_EQ(Row(0)[4], firstRow);
    EXPECT_EQ(pane()->PageList()->currentText(), "3");

    // From page 2, by emptying the box.
    pane()->OnMove(PagingMove::Prev);
    Type(QStringLiteral("note"));
    ASSERT_TRUE(WaitForItem("Search results (120)"));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(tree()->SearchItem(), nullptr);
    EXPECT_EQ(pane()->State(), (PageState{3, 2}));
}

TEST(SearchTitle, NamesTheCountAndTheFiltersInForce) {
    const struct {
        SearchFilter filter;
        int32_t count;
        std::string title;
    } cases[] = {
        {{}, 204, "Search results (204)"},
        {{"Inbox", "", "2010-01-01", "2013-12-31"}, 9,
         "Search results (9): Inbox, 2010-01-01 to 2013-12-31"},
        {{"Sentedbox", "", "", ""}, 0, "Search results (0): Sent Items"},
        {{"Wastebox", "+491760364364", "", ""}, 2,
         "Search results (2): Deleted Items, +491760364364"},
        {{"", "", "2012-05-01", ""}, 1, "Search results (1): from 2012-05-01"},
        {{"", "", "", "2012-05-01"}, 1, "Search results (1): until 2012-05-01"},
        {{"Draft", "+1", "2009-06-01", "2009-06-01"}, 1,
         "Search results (1): Drafts, +1, 2009-06-01 to 2009-06-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::SearchResultsTitle(c.count, c.filter), c.title);
        EXPECT_EQ(ui::HasSearchFilter(c.filter), c.title.find(':') != std::string::npos) << c.title;
    }
    EXPECT_EQ(ui::SearchFilterNote({}), "");
    EXPECT_EQ(ui::SearchFilterNote({"Outbox", "", "", "2011-02-03"}),
              "Narrowed to Outbox, until 2011-02-03; Escape in the search box drops the filters.");
    EXPECT_EQ(ui::SearchFailureTitle("The search has a double quote without its closing one."),
              "Search results: The search has a double quote without its closing one.");
}

}  // namespace
}  // namespace parvox
