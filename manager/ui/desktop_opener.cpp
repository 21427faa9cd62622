/*
 * Starts one child QProcess per opened address and watches its signals to learn whether it failed.
 * The process objects are children of the opener, which is how Running and the destructor find
 * them; each deletes itself once its end is handled.
 */
#include "manager/ui/desktop_opener.h"

#include <QProcess>
#include <QUrl>

namespace parvox::ui {

DesktopOpener::DesktopOpener(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

DesktopOpener::~DesktopOpener() {
    for (QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Disconnected before the kill, which would otherwise arrive as a failed finish and call
        // notOpened during destruction.
        p->disconnect();
        p->kill();
        p->waitForFinished();
    }
}

void DesktopOpener::Open(const QUrl& url, std::function<void()> notOpened) {
    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    // What the opener prints is for a terminal, not for the window.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto fail = [process, notOpened = std::move(notOpened)] {
        process->disconnect();
        // Deleted later, because this runs inside one of the process's own signals.
        process->deleteLater();
        if (notOpened) notOpened();
    };
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError e) {
        // Other errors are left to the finished signal, which a crash also sends; a failed start
        // never sends it.
        if (e == QProcess::FailedToStart) fail();
        (void)process;
    });
    connect(process, &QProcess::finished, this,
            [process, fail](int code, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || code != 0) return fail();
                process->disconnect();
                process->deleteLater();
            });
    process->start();
}

int DesktopOpener::Running() const {
    int running = 0;
    for (const QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        if (p->state() != QProcess::NotRunning) ++running;
    return running;
}

}  // namespace parvox::ui
