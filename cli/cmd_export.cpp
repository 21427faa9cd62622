#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/export.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/csv_export.h"

#include <string_view>

namespace parvox::cli {
namespace {

// The form a name asks for without --format: Android XML for *.xml and CSV for *.csv (letter
// case aside, as the import reads *.xml), a text listing for *.txt, else a transfer file.
std::string_view FormatForName(const std::string& path) {
    if (IsAndroidXmlName(path)) return "xml";
    if (IsCsvName(path)) return "csv";
    return ExportFormFor(path) == ExportForm::Text ? "text" : "transfer";
}

}  // namespace

int RunExport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "export needs exactly one FILE");
    const std::string& path = args.operands[0];
    const std::string* given = args.Value("--format");
    if (given && *given != "transfer" && *given != "text" && *given != "xml" && *given != "csv")
        return UsageError(ctx, "export: --format must be transfer, text, xml or csv");
    const std::string_view format = given ? std::string_view(*given) : FormatForName(path);
    if (args.Has("--include-deleted") && format != "xml")
        return UsageError(ctx, "export: --include-deleted applies to Android XML only");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    const Outcome outcome = RunWithProgressBar(
        ctx.err, ctx.errIsTerminal, "Exporting", [&](const ProgressFn& progress) {
            if (format == "xml") {
                AndroidXmlExportOptions options;
                options.includeDeleted = args.Has("--include-deleted");
                return ExportAndroidXml(doc->Db(), path, options, progress);
            }
            if (format == "csv") return ExportCsv(doc->Db(), path, progress);
            return ExportDatabase(doc->Db(), path,
                                  format == "text" ? ExportForm::Text : ExportForm::Transfer,
                                  progress);
        });
    return Print(ctx, outcome) ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
