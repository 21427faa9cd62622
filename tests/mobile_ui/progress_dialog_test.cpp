// The progress dialog: what a tick shows, refusing to end while the worker runs, ending on the
// first tick after the done flag.
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/progress_dialog.h"
#include "mobile/ui/scaling.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace parvox::mobile {
namespace {

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogicalDpi({96, 96});
        SetScreenSize({240, 320});
    }
    TaskProgress progress_;
};

TEST_F(ProgressDialogTest, ShowsTitleAddressAndTheTruncatedPercentage) {
    CProgressDialog dialog(&progress_);
    dialog.show();
    // Titled as the program, in the window and in the phone's title bar.
    EXPECT_EQ(dialog.windowTitle(), "Tessaly Parvox");
    EXPECT_EQ(dialog.TitleLabel()->text(), "Tessaly Parvox");
    EXPECT_NE(dialog.TimerHandle(), 0);
    EXPECT_EQ(static_cast<QLabel*>(dialog.Control(IDC_TITLE))->text(), "Tessaly Parvox");
    EXPECT_EQ(static_cast<QLabel*>(dialog.Control(IDC_ADDRESS))->text().toStdString(),
              ProductAddress());
    EXPECT_EQ(static_cast<QLabel*>(dialog.Control(IDC_PERCENT_SIGN))->text(), "%");
    EXPECT_TRUE(dialog.Control(IDC_TITLE)->font().bold());
    const struct {
        double fraction;
        int shown;
    } cases[] = {{0.5, 50}, {0.999, 99}, {1.0, 100}};
    for (const auto& c : cases) {
        progress_.SetFraction(c.fraction);
        dialog.OnTimer();
        EXPECT_EQ(dialog.Bar()->value(), c.shown);
        EXPECT_EQ(dialog.Number()->text(), QString::number(c.shown));
        EXPECT_TRUE(dialog.isVisible());
    }
    // Laid out for the client width.
    EXPECT_EQ(dialog.Bar()->geometry(), QRect(24, 50, 192, 20));
    progress_.SetDone();
    dialog.OnTimer();
}

TEST_F(ProgressDialogTest, IgnoresOkCancelAndCloseWhileTheWorkerRuns) {
    CProgressDialog dialog(&progress_);
    dialog.show();
    dialog.TitleOk()->click();
    dialog.reject();
    dialog.close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
    // Once done, the title-bar ok ends it as usual.
    progress_.SetDone();
    dialog.TitleOk()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, FirstTickAfterTheDoneFlagFillsTheBarAndEndsWithOk) {
    CProgressDialog dialog(&progress_);
    dialog.show();
    progress_.SetFraction(0.75);
    progress_.SetDone();
    dialog.OnTimer();
    EXPECT_EQ(dialog.Bar()->value(), 100);
    EXPECT_EQ(dialog.Number()->text(), "75");
    EXPECT_EQ(dialog.TimerHandle(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ProgressDialogTest, ModalRunEndsByItselfThroughItsTimer) {
    CProgressDialog dialog(&progress_);
    progress_.SetDone();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);  // returns at the first tick
    EXPECT_EQ(dialog.Bar()->value(), 100);
}

}  // namespace
}  // namespace parvox::mobile
