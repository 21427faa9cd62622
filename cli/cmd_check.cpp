#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/side_check.h"

#include <algorithm>

namespace parvox::cli {

int RunCheck(Context& ctx, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "check takes no arguments");
    const bool repair = args.Has("--repair");
    // What the check is there to see must not be repaired first by the open.
    auto doc = OpenDocument(ctx, false);
    if (!doc) return kExitFailure;
    SideCheckResult result;
    RunWithProgressBar(ctx.err, ctx.errIsTerminal, kCheckingLabel,
                       [&](const ProgressFn& progress) {
                           result = CheckSideTables(doc->Db(), repair, progress);
                           return Outcome{};
                       });
    if (result.failure) {
        Print(ctx, *result.failure);
        return kExitFailure;
    }
    const std::vector<std::string> lines = DifferenceLines(result, true);
    const std::vector<std::string> left = DifferenceLines(result, false);
    if (lines.empty() && left.empty())
        return Print(ctx, Outcome{kCheckMatchesText, false}) ? kExitOk : kExitFailure;
    // Repaired, the differences are what was set right; otherwise they are the failure.
    for (const std::string& line : lines) Print(ctx, Outcome{line, !result.repaired});
    if (result.repaired) {
        Print(ctx, Outcome{kCheckRepairedText, false});
        if (std::any_of(result.differences.begin(), result.differences.end(),
                        [](const TableDifference& d) { return d.label == kMmsRowsLabel; }))
            Print(ctx, Outcome{kCheckMmsRemovedText, false});
    } else if (!lines.empty()) {
        Print(ctx,
              Outcome{repair ? CheckReadOnlyText(doc->Path()) : kCheckRepairHintText, true});
    }
    // What no repair sets right is a failure whatever was asked.
    for (const std::string& line : left) Print(ctx, Outcome{line, true});
    if (!left.empty()) Print(ctx, Outcome{kCheckMmsLeftText, true});
    return left.empty() && (lines.empty() || result.repaired) ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
