/*
 * Shows a running task's progress and stays open until the task is done. The constructor starts a
 * timer, and each tick runs OnTimer, which copies the task's fraction to the bar and the number
 * and, once the done flag is set, stops the timer and accepts the dialog. The attempts to end it
 * early, through done or closeEvent, test the same flag and are refused while it is unset.
 */
#include "mobile/ui/progress_dialog.h"

#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/progress_layout.h"
#include "mobile/ui/scaling.h"
#include "mobile/ui/widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

namespace parvox::mobile {

// Keeps only a pointer to the progress, which must outlive the dialog. The first tick comes one
// period after this, so until then the controls show their initial state.
CProgressDialog::CProgressDialog(const TaskProgress* progress, QWidget* parent)
    : CDeviceDialog(IDD_PROGRESS, parent), progress_(progress) {
    setModal(true);
    // Titled as the program, not with the template's "Dialog".
    SetCaption(QString::fromStdString(LoadResourceString(IDS_APP_TITLE)));
    timer_ = startTimer(kTimerPeriodMs);

    QFont title = Control(IDC_TITLE)->font();
    // Bold is set before the font is fitted to the cell height, so that the fitting works on the
    // bold face.
    title.setBold(true);
    titleFont_ = FontWithCellHeight(title, ScaleY(16));
    numberFont_ = FontWithCellHeight(Control(IDC_PERCENT)->font(), ScaleY(16));
    addressFont_ = FontWithCellHeight(Control(IDC_ADDRESS)->font(), ScaleY(16));
    Control(IDC_TITLE)->setFont(titleFont_);
    Control(IDC_PERCENT)->setFont(numberFont_);
    Control(IDC_PERCENT_SIGN)->setFont(numberFont_);
    Control(IDC_ADDRESS)->setFont(addressFont_);
    static_cast<QLabel*>(Control(IDC_TITLE))
        ->setText(QString::fromStdString(LoadResourceString(IDS_PROGRESS_TITLE)));
    static_cast<QLabel*>(Control(IDC_ADDRESS))
        ->setText(QString::fromStdString(LoadResourceString(IDS_PRODUCT_ADDRESS)));
}

QProgressBar* CProgressDialog::Bar() const {
    return static_cast<QProgressBar*>(Control(IDC_PROGRESS_BAR));
}

QLabel* CProgressDialog::Number() const { return static_cast<QLabel*>(Control(IDC_PERCENT)); }

void CProgressDialog::OnTimer() {
    const int percent = ProgressPercent(progress_->Fraction());
    if (progress_->Done()) {
        Bar()->setValue(100);
        Number()->setText(QString::number(percent));
        // The timer is stopped before the dialog ends, so no further tick can end it a second
        // time; 0 marks it as stopped.
        if (timer_) killTimer(timer_);
        timer_ = 0;
        QDialog::done(QDialog::Accepted);
        return;
    }
    Bar()->setValue(percent);
    Number()->setText(QString::number(percent));
}

void CProgressDialog::timerEvent(QTimerEvent*) { OnTimer(); }

// QDialog's accept and reject both end in done, so this one test also holds back the Escape key.
void CProgressDialog::done(int result) {
    if (!progress_->Done()) return;  // the worker still runs
    QDialog::done(result);
}

void CProgressDialog::OnOK() { done(QDialog::Accepted); }

void CProgressDialog::closeEvent(QCloseEvent* event) {
    if (!progress_->Done())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CProgressDialog::resizeEvent(QResizeEvent* event) {
    CDeviceDialog::resizeEvent(event);
    // A resize may arrive while there are no controls to place.
    if (!Control(IDC_PROGRESS_BAR)) return;
    for (const PlacedControl& p : LayoutProgressDialog(Client()->width(), LogicalDpi()))
        PlaceControl(p.id, p.rect);
}

}  // namespace parvox::mobile
