#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "manager/database/import.h"

namespace parvox::cli {

int RunImport(Context& ctx, const std::vector<std::string>& args) {
    if (args.empty()) return UsageError(ctx, "import needs at least one FILE");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    bool ok = true;
    for (const std::string& path : args) ok = Print(ctx, ImportTransferFile(doc->Db(), path)) && ok;
    return ok ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
