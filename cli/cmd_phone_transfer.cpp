// parvox phone backup / restore: the engines' whole runs, their outcome texts as lines.
#include "cli/cmd_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/restore_task.h"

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

}  // namespace

int RunBackupPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "backup needs exactly one FILE");
    CBackupTask task(phone, BackupModeForPath(args[0]), args[0], {1, 1, 1, 1, 1});
    if (!task.IsReady()) return AccountFailed(ctx);
    return Report(ctx, RunBackup(task));
}

int RunRestorePhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 1) return UsageError(ctx, "restore needs exactly one FILE");
    CRestoreTask task(phone, args[0]);
    if (!task.IsReady()) return AccountFailed(ctx);
    return Report(ctx, RunRestore(task));
}

}  // namespace parvox::cli::phone
