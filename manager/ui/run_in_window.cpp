#include "manager/ui/run_in_window.h"

#include "manager/ui/main_frame.h"
#include "tasks/task_runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

namespace parvox::ui {
namespace {

// How often the window looks at the worker's progress.
constexpr int kPollMs = 30;

// Swallows every user input event of the application while it lives, but those of the widget
// let through (the progress dialog's Cancel).
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    void LetThrough(QWidget* widget) { open_ = widget; }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    bool eventFilter(QObject* target, QEvent* e) override {
        if (open_ && target->isWidgetType()) {
            auto* w = static_cast<QWidget*>(target);
            if (w == open_ || open_->isAncestorOf(w)) return false;
        }
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            default:
                return false;
        }
    }

private:
    QPointer<QWidget> open_;
};

// The window's host: the worker is joined before the run returns (so the connection is the
// window's again), its outcome is posted to the window's thread, and the wait is an event
// loop that ends when the outcome arrives.
class WindowHost : public TaskHost<Outcome> {
public:
    WindowHost(CMainFrame& frame, QString label, bool cancellable)
        : frame_(frame), label_(std::move(label)), cancellable_(cancellable) {}
    ~WindowHost() override {
        if (worker_.joinable()) worker_.join();
    }
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void ShowRefusal(const Outcome& outcome) override { Arrive(outcome); }
    ShowOutcome<Outcome> WorkerShow() override {
        QPointer<QObject> receiver(&receiver_);
        return [this, receiver](const Outcome& outcome) {
            // The window waits for this call, so the host is alive when it runs.
            QMetaObject::invokeMethod(
                receiver, [this, outcome] { Arrive(outcome); }, Qt::QueuedConnection);
        };
    }
    bool StartThread(std::function<void()> work) override {
        return parvox::StartThread(worker_, std::move(work));
    }
    void WaitForWorker(TaskProgress& progress) override {
        struct BusyScope {
            CMainFrame& f;
            explicit BusyScope(CMainFrame& frame) : f(frame) { f.SetBusy(true); }
            ~BusyScope() { f.SetBusy(false); }
        } busy(frame_);
        InputBlocker blocker;
        QElapsedTimer started;
        started.start();
        std::unique_ptr<QProgressDialog> dialog;
        QTimer poll;
        auto show = [&] {
            dialog = ShowDialog();
            if (!cancellable_) return;
            blocker.LetThrough(dialog.get());
            QObject::connect(dialog.get(), &QProgressDialog::canceled, [&progress, &dialog] {
                progress.RequestStop();
                dialog->setLabelText(QStringLiteral("Stopping..."));
            });
        };
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dialog && started.elapsed() >= frame_.ProgressDelayMs()) show();
            // Percent of the total, so counts beyond int's range still fit.
            if (dialog) dialog->setValue(static_cast<int>(progress.Fraction() * 100));
        });
        poll.start(kPollMs);
        if (frame_.ProgressDelayMs() <= 0) show();
        if (!arrived_) loop_.exec();
        poll.stop();
        if (dialog) dialog->close();
    }
    const Outcome& Result() const { return outcome_; }

private:
    void Arrive(const Outcome& outcome) {
        outcome_ = outcome;
        arrived_ = true;
        loop_.quit();
    }
    std::unique_ptr<QProgressDialog> ShowDialog() {
        auto dialog = std::make_unique<QProgressDialog>(
            label_, cancellable_ ? QStringLiteral("Cancel") : QString(), 0, 100, &frame_);
        dialog->setObjectName(QStringLiteral("progressDialog"));
        dialog->setWindowTitle(frame_.windowTitle());
        dialog->setWindowModality(Qt::ApplicationModal);
        if (!cancellable_) dialog->setCancelButton(nullptr);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->show();
        return dialog;
    }

    CMainFrame& frame_;
    QString label_;
    bool cancellable_;
    QObject receiver_;  // lives on the window's thread: the outcome is delivered to it
    QEventLoop loop_;
    Outcome outcome_;
    bool arrived_ = false;
    std::thread worker_;
};

}  // namespace

Outcome RunInWindow(CMainFrame& frame, const QString& label,
                    std::function<Outcome(TaskProgress&)> work, bool cancellable) {
    FunctionTask<Outcome> task(std::move(work), Outcome{kCreateThreadErrorText, true});
    WindowHost host(frame, label, cancellable);
    RunTaskOnWorker(task, host);
    return host.Result();
}

}  // namespace parvox::ui
