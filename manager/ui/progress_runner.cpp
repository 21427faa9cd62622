/*
 * Runs a long piece of work on the calling thread and keeps the window alive from inside it. The
 * work calls a progress callback, which now and then pumps the event loop and, once the frame's
 * delay has passed, creates a modal dialog showing the percentage. For the whole run the frame is
 * marked busy and an application-wide event filter drops user input, so pumping repaints without
 * starting another command.
 */
#include "manager/ui/progress_runner.h"

#include "manager/ui/main_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressDialog>

#include <memory>

namespace parvox::ui {
namespace {

// Swallows every user input event of the application while it lives.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    bool eventFilter(QObject*, QEvent* e) override {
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
            // Paint and timer events still pass, which is what lets the window redraw during a
            // pump.
            default:
                return false;
        }
    }
};

// Events are pumped at most this often, so a fast engine is not slowed by repainting.
constexpr qint64 kPumpIntervalMs = 30;

}  // namespace

Outcome RunWithProgress(CMainFrame& frame, const QString& label,
                        const std::function<Outcome(const ProgressFn&)>& work) {
    // Declared first and so destroyed last: the dialog and the input filter are gone before the
    // frame stops being busy, also when the work throws.
    struct BusyScope {
        CMainFrame& f;
        explicit BusyScope(CMainFrame& frame) : f(frame) { f.SetBusy(true); }
        ~BusyScope() { f.SetBusy(false); }
    } busy(frame);
    InputBlocker blocker;
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer started, lastPump;
    started.start();
    bool pumped = false;

    const ProgressFn progress = [&](uint64_t done, uint64_t total) {
        // The delay is checked only when the work reports progress, so work that never reports
        // shows no dialog.
        if (!dialog && started.elapsed() >= frame.ProgressDelayMs()) {
            dialog = std::make_unique<QProgressDialog>(label, QString(), 0, 100, &frame);
            dialog->setWindowTitle(frame.windowTitle());
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setCancelButton(nullptr);
            // With auto close and auto reset on, reaching 100 would hide the dialog while the work
            // is still running.
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            dialog->show();
            pumped = false;  // let it paint at once
        }
        if (pumped && lastPump.elapsed() < kPumpIntervalMs) return;
        if (dialog) {
            // Percent of the total, so counts beyond int's range still fit.
            dialog->setValue(total ? static_cast<int>(done * 100 / total) : 0);
        }
        QApplication::processEvents();
        lastPump.start();
        pumped = true;
    };
    Outcome outcome = work(progress);
    if (dialog) dialog->close();
    return outcome;
}

}  // namespace parvox::ui
