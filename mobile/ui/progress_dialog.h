// The modal progress dialog of a backup or restore: polls the worker's progress (fraction and
// done flag) once per second, shows the percentage, and ends itself once the flag is set. While
// the flag is 0 it refuses to end (ok, Cancel, close). GUI thread only; the two values are the
// only things it reads of the task.
#pragma once

#include "mobile/ui/device_dialog.h"

#include <QFont>

#include "tasks/task_progress.h"

class QLabel;
class QProgressBar;

namespace parvox::mobile {

class CProgressDialog : public CDeviceDialog {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = 1000;

    explicit CProgressDialog(const TaskProgress* progress, QWidget* parent = nullptr);

    // One timer tick (also called by the timer every period).
    void OnTimer();
    // The running timer's handle, 0 once stopped.
    int TimerHandle() const { return timer_; }
    bool WorkerDone() const { return progress_->Done(); }

    QProgressBar* Bar() const;
    QLabel* Number() const;

    // Ends the dialog only once the worker is done.
    void done(int result) override;

protected:
    void OnOK() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    const TaskProgress* progress_;
    int timer_ = 0;
    QFont titleFont_, addressFont_, numberFont_;
};

}  // namespace parvox::mobile
