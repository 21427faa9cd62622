// parvox phone backup / restore: the engines' whole runs, their outcome texts as lines.
#include "cli/cmd_phone.h"
#include "cli/progress_bar.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/restore_task.h"

#include <chrono>
#include <future>
#include <ostream>

namespace parvox::cli::phone {
namespace {

int Report(Context& ctx, const TaskOutcome& outcome) {
    if (outcome.Succeeded()) {
        ctx.out << outcome.text << "\n";
        return kExitOk;
    }
    ctx.err << outcome.text << "\n";
    return kExitFailure;
}

// On a terminal the task runs on a worker while this thread polls its progress fraction, as
// the phone's progress dialog does; elsewhere it runs right here.
template <typename Task>
TaskOutcome RunWithProgress(Context& ctx, Task& task, TaskOutcome (*run)(Task&),
                            const char* label) {
    if (!ctx.errIsTerminal) return run(task);
    ProgressBar bar(ctx.err, true, label);
    std::future<TaskOutcome> result = std::async(std::launch::async, [&] { return run(task); });
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        bar.Update(task.Progress().load());
    bar.Update(task.Progress().load());
    bar.Clear();
    return result.get();
}

}  // namespace

int RunBackupPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "backup needs exactly one FILE");
    CBackupTask task(phone, BackupModeForPath(args[0]), args[0], kAllFolders);
    if (!task.IsReady()) return AccountFailed(ctx);
    return Report(ctx, RunWithProgress(ctx, task, RunBackup, "Backing up"));
}

int RunRestorePhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "restore needs exactly one FILE");
    CRestoreTask task(phone, args[0]);
    if (!task.IsReady()) return AccountFailed(ctx);
    return Report(ctx, RunWithProgress(ctx, task, RunRestore, "Restoring"));
}

}  // namespace parvox::cli::phone
