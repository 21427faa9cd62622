// The Backup and Restore commands of the main frame: the file, the engine task, the store check
// and the task's run under the progress dialog.
#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/store/backup_name.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/restore_task.h"
#include "mobile/ui/main_frame.h"
#include "mobile/ui/window_task_host.h"

#include <QFile>

namespace parvox::mobile {

namespace {

QString Str(int id) { return QString::fromStdString(LoadResourceString(id)); }

// File names are bytes on this system; the dialogs give them as text.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Asks for a file, builds the task for it, checks the store and then runs the task. Cancelling the
// file dialog returns before any task is made.
void CMainFrame::OnBackupMessages() {
    FileRequest request;
    request.title = Str(IDS_SAVE_DIALOG_TITLE);
    // The suggested name depends on the context's clock, not on a system time read here.
    request.defaultName = QString::fromStdString(DefaultBackupFileName(context_.now()));
    request.filter = QString::fromUtf8(kBackupFilter);
    request.defaultSuffix = QString::fromUtf8(kDefaultExtension);
    const std::optional<QString> chosen = context_.prompter.SaveFileName(request);
    if (!chosen) return;
    const std::string path = PathBytes(*chosen);
    // The mode is derived from the chosen path alone, and all five standard folders are selected.
    CBackupTask task(context_.phone, BackupModeForPath(path), path, kAllFolders);
    // Has to come before Run. The message is built from the task's own store, so the task must
    // still be alive here.
    if (!task.IsReady()) {
        context_.prompter.Message(QString::fromStdString(AccountFailedText(task.Store())),
                                  MessageIcon::Exclamation);
        return;
    }
    WindowTaskHost host(context_.prompter);
    task.Run(host);
}

// Unlike backup, this asks twice: declining the question also returns before a task is made. The
// question shows the file name as text, while the task gets it as bytes.
void CMainFrame::OnRestoreMessages() {
    FileRequest request;
    request.title = Str(IDS_OPEN_DIALOG_TITLE);
    request.filter = QString::fromUtf8(kRestoreFilter);
    request.defaultSuffix = QString::fromUtf8(kDefaultExtension);
    const std::optional<QString> chosen = context_.prompter.OpenFileName(request);
    if (!chosen) return;
    if (!context_.prompter.ConfirmOkCancel(QString::fromUtf8(kTextConfirmRestore) + *chosen)) return;
    CRestoreTask task(context_.phone, PathBytes(*chosen));
    if (!task.IsReady()) {
        context_.prompter.Message(QString::fromStdString(AccountFailedText(task.Store())),
                                  MessageIcon::Exclamation);
        return;
    }
    // Declared after the task, so the host is destroyed first when the method returns.
    WindowTaskHost host(context_.prompter);
    task.Run(host);
}

}  // namespace parvox::mobile
