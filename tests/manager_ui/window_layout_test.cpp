// The window's layout as a person sees it: the tree's width and the window's size come back on
// the next run, the list's Content column takes the width left, and the paging labels act as
// their buttons.
#include "manager/resources/resource.h"
#include "manager/ui/pane_layout.h"
#include "tests/manager_ui/window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QTabBar>

namespace parvox::test {
namespace {

std::string Inbox(int n) {
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, "Inbox", kMay2009 + 60 * i, "", "\"Eve\" <+5>", "msg " + std::to_string(i + 1));
    return b.File(static_cast<uint32_t>(n));
}

void Click(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

int TreeWidth(ui::CMainFrame* frame) { return frame->Splitter()->sizes().at(0); }

TEST(WindowLayout, RulesForTheTreeWidthAndTheContentColumn) {
    EXPECT_EQ(ui::TreeWidthFromSetting(QVariant()), 200);
    EXPECT_EQ(ui::TreeWidthFromSetting(QVariant(310)), 310);
    EXPECT_EQ(ui::TreeWidthFromSetting(QVariant(QStringLiteral("wide"))), 200);
    EXPECT_EQ(ui::TreeWidthFromSetting(QVariant(-5)), 200);
    EXPECT_EQ(ui::TreeWidthFromSetting(QVariant(100000)), 200);
    EXPECT_EQ(ui::ContentColumnWidth(700, 360, 180), 340);
    EXPECT_EQ(ui::ContentColumnWidth(400, 360, 180), 180);
}

TEST_F(WindowTest, TreeWidthAndWindowSizeComeBackOnTheNextRun) {
    // The settings are the test's own, in a temporary folder.
    EXPECT_FALSE(QSettings().fileName().startsWith(QDir::homePath() + QStringLiteral("/.config")));
    frame()->show();
    QApplication::processEvents();
    EXPECT_EQ(TreeWidth(frame()), 200);
    // A wider window leaves the tree at its width.
    frame()->resize(780, 560);
    QApplication::processEvents();
    EXPECT_EQ(TreeWidth(frame()), 200);
    frame()->Splitter()->setSizes({260, 520});
    QApplication::processEvents();
    ASSERT_EQ(TreeWidth(frame()), 260);
    Run(res::ID_APP_EXIT_NOW);

    Start(true);
    frame()->show();
    QApplication::processEvents();
    EXPECT_EQ(frame()->size(), QSize(780, 560));
    EXPECT_EQ(TreeWidth(frame()), 260);
}

TEST_F(WindowTest, ContentColumnTakesTheWidthLeft) {
    ImportFile(Inbox(3));
    Select(FolderItem(1));
    pane()->Tabs()->setCurrentIndex(1);
    frame()->show();
    QApplication::processEvents();
    QHeaderView* h = list()->header();
    auto expectFilled = [&] {
        EXPECT_EQ(h->sectionSize(3), 0);
        EXPECT_EQ(h->sectionViewportPosition(4) + h->sectionSize(4), list()->viewport()->width());
        EXPECT_GT(h->sectionSize(4), 180);
    };
    expectFilled();
    frame()->resize(1100, 600);
    QApplication::processEvents();
    expectFilled();
    // A narrower Time column gives Content its width, and keeps the width the user gave it.
    const int content = h->sectionSize(4);
    const int time = h->sectionSize(2);
    h->resizeSection(2, time - 20);
    EXPECT_EQ(h->sectionSize(4), content + 20);
    frame()->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(2), time - 20);
    expectFilled();
    // In a narrow list Content keeps its starting width and the list scrolls sideways.
    pane()->ListPage()->resize(380, 300);
    QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(4), 180);
}

TEST(WindowLayout, ColumnsFitTheirTexts) {
    const struct {
        int viewport;
        ui::ColumnNeeds needs;
        ui::ColumnWidths widths;
    } cases[] = {
        // Room for everything: each text column as wide as its texts, Content the rest.
        {1000, {90, 150, 130}, {90, 150, 130, 630}},
        // Too little: Sender and Recipients share what Content's 180 leave, the smaller need
        // whole.
        {600, {80, 400, 130}, {80, 210, 130, 180}},
        {600, {400, 80, 130}, {210, 80, 130, 180}},
        {600, {300, 400, 130}, {145, 145, 130, 180}},
        // A narrow viewport: no text column below 120 (or its need), the list scrolls.
        {300, {300, 60, 130}, {120, 60, 130, 180}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::FitListColumns(c.viewport, c.needs, 180, 120), c.widths) << c.viewport;
}

// Senders with long names and the time show whole in a wide window; the columns follow the
// page shown.
TEST_F(WindowTest, ListColumnsShowTheirTextsWhole) {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1",
           "\"Maximilian Alexander von Hohenberg-Castellane\" <+4915031705388>", "hello");
    AddSms(b, "Inbox", kMay2009 + 60, "\"Me\" <+999> 1", "\"Bo\" <+2>", "hi");
    ImportFile(b.File(2));
    frame()->resize(1200, 700);
    frame()->show();
    pane()->Tabs()->setCurrentIndex(1);
    Select(FolderItem(1));
    QApplication::processEvents();
    QHeaderView* h = list()->header();
    const QFontMetrics fm = list()->fontMetrics();
    for (int row = 0; row < ListRows(); ++row)
        for (int column : {0, 1, 2}) {
            const QModelIndex index = list()->model()->index(row, column);
            EXPECT_GE(list()->visualRect(index).width(),
                      fm.horizontalAdvance(index.data().toString()))
                << row << " " << column << " " << index.data().toString().toStdString();
        }
    EXPECT_GE(h->sectionSize(4), 180);
    // Another folder's texts: the columns fit them again.
    const int wideSender = h->sectionSize(0);
    TransferBytes drafts;
    AddSms(drafts, "Draft", kMay2009, "\"Al\" <+1> 1", "\"Me\" <+9>", "draft");
    ImportFile(drafts.File(1), "draft.pvx");
    Select(FolderItem(0));
    QApplication::processEvents();
    EXPECT_LT(h->sectionSize(0), wideSender);
    EXPECT_GE(h->sectionSize(0), h->sectionSizeHint(0));
}

// 101 pages: the page field shows the whole number and the drop-down list every entry whole.
TEST_F(WindowTest, PageNumbersPast99ShowWhole) {
    ImportFile(Inbox(50 * 100 + 1));
    frame()->show();
    Select(FolderItem(1));
    QApplication::processEvents();
    pane()->Button(PagingMove::Last)->click();
    QApplication::processEvents();
    QComboBox* pages = pane()->PageList();
    ASSERT_EQ(pages->currentText(), "101");
    QLineEdit* field = pages->lineEdit();
    // The field's text fits inside its margins (2 pixels each side) with the cursor.
    EXPECT_GE(field->contentsRect().width() - 4,
              field->fontMetrics().horizontalAdvance(QStringLiteral("101")) + 1)
        << field->width();
    EXPECT_EQ(pane()->Label(ui::kCountLabel)->text(), "/101");
    // The count label follows the field, and the row stays in the pane.
    EXPECT_GE(pane()->Label(ui::kCountLabel)->x(), pages->geometry().right());
    EXPECT_LE(pane()->Label(ui::kCountLabel)->geometry().right(), pane()->width());
    pages->showPopup();
    QApplication::processEvents();
    QAbstractItemView* popup = pages->view();
    for (int i : {0, 98, 99, 100}) {
        const QModelIndex entry = popup->model()->index(i, 0);
        popup->scrollTo(entry);
        EXPECT_GE(popup->visualRect(entry).width(), popup->sizeHintForIndex(entry).width())
            << entry.data().toString().toStdString();
    }
    pages->hidePopup();

    // The rule: the field holds the largest page number of the selection.
    EXPECT_EQ(ui::PageNumberDigits(0), 1);
    EXPECT_EQ(ui::PageNumberDigits(99), 2);
    EXPECT_EQ(ui::PageNumberDigits(1837), 4);
    EXPECT_EQ(ui::PageNumberDigits(20000), 5);
    EXPECT_EQ(ui::PageFieldWidth(3, 7, 30), 40);  // never narrower than it started
    EXPECT_EQ(ui::PageFieldWidth(1837, 7, 30), 58);
    EXPECT_EQ(ui::PageFieldWidth(20000, 7, 30), 65);
}

// With the tree remembered wide, a small window keeps the paging row whole: the tree gives way.
TEST_F(WindowTest, ThePagingRowStaysWholeAtTheWindowsMinimumSize) {
    ImportFile(Inbox(50 * 100 + 1));
    QSettings().setValue(QStringLiteral("MainFrame/treeWidth"), 400);
    Start(true);
    frame()->resize(640, 480);
    frame()->show();
    Select(FolderItem(1));
    pane()->Button(PagingMove::Last)->click();
    QApplication::processEvents();
    auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        QList<QWidget*> row = {pane()->PageList()};
        for (auto m : {PagingMove::First, PagingMove::Prev, PagingMove::Next, PagingMove::Last})
            row << pane()->Button(m);
        for (int i = ui::kFirstLabel; i <= ui::kCountLabel; ++i)
            row << pane()->Label(static_cast<ui::PagingLabel>(i));
        for (QWidget* w : row) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_GE(w->x(), 0) << w->objectName().toStdString();
            EXPECT_LE(w->geometry().right(), pane()->width() - 1) << w->objectName().toStdString();
        }
    };
    EXPECT_EQ(frame()->width(), 640);
    EXPECT_LT(TreeWidth(frame()), 400);
    expectWhole("640 x 480");
    frame()->resize(frame()->minimumSizeHint());
    QApplication::processEvents();
    EXPECT_LE(frame()->width(), 640);
    expectWhole("at the minimum");
}

TEST_F(WindowTest, PagingLabelsActAsTheirButtons) {
    ImportFile(Inbox(120));
    Select(FolderItem(1));
    frame()->show();
    QApplication::processEvents();
    struct Step {
        ui::PagingLabel label;
        int32_t page;
    };
    const Step steps[] = {{ui::kPrevLabel, 1},  {ui::kFirstLabel, 1}, {ui::kNextLabel, 2},
                          {ui::kLastLabel, 3},  {ui::kNextLabel, 3},  {ui::kPrevLabel, 2},
                          {ui::kFirstLabel, 1}, {ui::kPageLabel, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(pane()->Label(s.label)->text().toStdString());
        Click(pane()->Label(s.label));
        EXPECT_EQ(pane()->State(), (PageState{3, s.page}));
        EXPECT_EQ(pane()->PageList()->currentText(), QString::number(s.page));
    }
    EXPECT_EQ(Row(0).at(4), "msg 1");
}

}  // namespace
}  // namespace parvox::test
