#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "cli/transfer_input.h"
#include "transfer/reader.h"

#include <ostream>

namespace parvox::cli {

int RunVerify(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "verify needs exactly one FILE");
    uint32_t count = 0;
    std::optional<File> file = OpenValidTransferFile(ctx, args.operands[0], count);
    if (!file) return kExitFailure;
    // The digest covers only the file's length: every record is read back as well, so a file
    // that the programs would stop in (or read short) does not pass.
    TransferFileCheck check;
    try {
        check = CheckTransferRecords(*file, count);
    } catch (const FileException& e) {
        ctx.err << EscapeMessage(e.what()) << "\n";
        return kExitFailure;
    }
    if (!check.Whole()) {
        ctx.err << TransferFileCheckText(check) << "\n";
        return kExitFailure;
    }
    ctx.out << "valid, " << count << " records\n";
    return kExitOk;
}

}  // namespace parvox::cli
