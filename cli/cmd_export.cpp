#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/export.h"
#include "manager/database/strings.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/csv_export.h"

namespace parvox::cli {

int RunExport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "export needs exactly one FILE");
    const std::string* format = args.Value("--format");
    if (format && *format != "transfer" && *format != "text" && *format != "xml" &&
        *format != "csv")
        return UsageError(ctx, "export: --format must be transfer, text, xml or csv");
    const bool xml = format && *format == "xml";
    if (args.Has("--include-deleted") && !xml)
        return UsageError(ctx, "export: --include-deleted applies to --format xml only");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    const std::string& path = args.operands[0];
    const Outcome outcome = RunWithProgressBar(
        ctx.err, ctx.errIsTerminal, "Exporting", [&](const ProgressFn& progress) {
            if (!format) {
                // Without --format the name decides, as it always has: *.txt is text, all else
                // transfer.
                return ExportDatabase(doc->Db(), path, progress);
            }
            if (xml) {
                AndroidXmlExportOptions options;
                options.includeDeleted = args.Has("--include-deleted");
                return ExportAndroidXml(doc->Db(), path, options, progress);
            }
            if (*format == "csv") return ExportCsv(doc->Db(), path, progress);
            return ExportDatabase(doc->Db(), path,
                                  *format == "text" ? ExportForm::Text : ExportForm::Transfer,
                                  progress);
        });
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
