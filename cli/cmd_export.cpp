#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/export.h"
#include "manager/database/strings.h"

namespace parvox::cli {

int RunExport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "export needs exactly one FILE");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    ProgressBar bar(ctx.err, ctx.errIsTerminal, "Exporting");
    const Outcome outcome = ExportDatabase(doc->Db(), args.operands[0], bar.Callback());
    bar.Clear();
    return Print(ctx, outcome) ? kExitOk : kExitFailure;
}

int RunDeleteAll(Context& ctx, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "delete-all takes only --yes");
    const bool yes = args.Has("--yes");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    if (!yes && !Confirm(ctx, strings::kDeleteAllWarning)) return kExitOk;
    return Print(ctx, DeleteAllMessages(doc->Db())) ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
