/*
 * Shows a task's messages and progress dialog on the GUI thread. The worker's show function
 * returns only after its message is closed; meanwhile the dialog's event loop in WaitForWorker
 * serves that call.
 */
#include "mobile/ui/window_task_host.h"

#include "mobile/ui/progress_dialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace parvox::mobile {

MessageIcon IconFor(const TaskOutcome& outcome) {
    return outcome.kind == TaskOutcome::Kind::Error ? MessageIcon::Exclamation
                                                    : MessageIcon::Information;
}

void WindowTaskHost::ShowRefusal(const TaskOutcome& outcome) {
    prompter_.Message(QString::fromStdString(outcome.text), IconFor(outcome));
}

ShowOutcome<TaskOutcome> WindowTaskHost::WorkerShow() {
    // The function holds the prompter, not this, so it does not depend on the host's lifetime.
    Prompter* prompter = &prompter_;
    return [prompter](const TaskOutcome& outcome) {
        auto show = [prompter, outcome] {
            prompter->Message(QString::fromStdString(outcome.text), IconFor(outcome));
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // A blocking queued call into the caller's own thread would deadlock.
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    };
}

void WindowTaskHost::WaitForWorker(TaskProgress& progress) {
    CProgressDialog dialog(&progress, nullptr);
    dialog.exec();
}

}  // namespace parvox::mobile
