// parvox phone backup / restore: the engines' whole runs, their outcome texts as lines.
#include "cli/cmd_phone.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/restore_task.h"
#include "mobile/store/phone_task.h"

#include <ostream>

namespace parvox::cli::phone {
namespace {

int Report(Context& ctx, const TaskOutcome& outcome) {
    // A record's error quotes the folder line of the file, the file error its name.
    if (outcome.Succeeded()) {
        ctx.out << EscapeMessage(outcome.text) << "\n";
        return kExitOk;
    }
    ctx.err << EscapeMessage(outcome.text) << "\n";
    return kExitFailure;
}

// The task's worker runs while this thread waits; on a terminal the wait draws the progress
// fraction as the phone's progress dialog does.
template <typename Task>
TaskOutcome RunWithProgress(Context& ctx, Task& task, const char* label) {
    if (!ctx.errIsTerminal) return RunTaskSynchronously(task);
    ProgressBar bar(ctx.err, true, label);
    TaskOutcome outcome = RunTaskSynchronously(task, [&](double f) { bar.Update(f); });
    bar.Clear();
    return outcome;
}

}  // namespace

int RunBackupPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "backup needs exactly one FILE");
    CBackupTask task(phone, BackupModeForPath(args[0]), args[0], kAllFolders);
    if (!task.IsReady()) return AccountFailed(ctx, task.Store());
    return Report(ctx, RunWithProgress(ctx, task, "Backing up"));
}

int RunRestorePhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "restore needs exactly one FILE");
    CRestoreTask task(phone, args[0]);
    if (!task.IsReady()) return AccountFailed(ctx, task.Store());
    return Report(ctx, RunWithProgress(ctx, task, "Restoring"));
}

}  // namespace parvox::cli::phone
