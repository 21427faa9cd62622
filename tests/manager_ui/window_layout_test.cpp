// The window's layout as a person sees it: the tree's width and the window's size come back on
// the next run, the list's Content column takes the width left, and the paging labels act as
// their buttons.
#include "manager/resources/resource.h"
#include "manager/ui/pane_layout.h"
#include "tests/manager_ui/window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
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
        EXPECT_EQ(h->sectionSize(0), 120);
        EXPECT_EQ(h->sectionSize(3), 0);
        EXPECT_EQ(h->sectionViewportPosition(4) + h->sectionSize(4), list()->viewport()->width());
        EXPECT_GT(h->sectionSize(4), 180);
    };
    expectFilled();
    frame()->resize(1100, 600);
    QApplication::processEvents();
    expectFilled();
    // A narrower Time column gives Content its width.
    const int content = h->sectionSize(4);
    h->resizeSection(2, 100);
    EXPECT_EQ(h->sectionSize(4), content + 20);
    // In a narrow window Content keeps its starting width and the list scrolls sideways.
    frame()->resize(450, 400);
    QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(4), 180);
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
