#include "cli/commands.h"
#include "cli/transfer_input.h"

#include <ostream>

namespace parvox::cli {

int RunVerify(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "verify needs exactly one FILE");
    uint32_t count = 0;
    if (!OpenValidTransferFile(ctx, args.operands[0], count)) return kExitFailure;
    ctx.out << "valid, " << count << " records\n";
    return kExitOk;
}

}  // namespace parvox::cli
