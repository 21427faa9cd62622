#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/import.h"

namespace parvox::cli {

int RunImport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.empty()) return UsageError(ctx, "import needs at least one FILE");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    bool ok = true;
    for (const std::string& path : args.operands) {
        ProgressBar bar(ctx.err, ctx.errIsTerminal, "Importing");
        const Outcome outcome = ImportTransferFile(doc->Db(), path, bar.Callback());
        bar.Clear();
        ok = Print(ctx, outcome) && ok;
    }
    return ok ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
