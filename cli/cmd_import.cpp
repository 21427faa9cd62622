/*
 * Imports the given files in order into one open database, choosing the reader for each file
 * separately. A file that fails does not stop the ones after it, but it makes the exit code a
 * failure.
 */
#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "manager/database/import.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/summary.h"
#include "platform/codepage.h"

namespace parvox::cli {

int RunImport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.empty()) return UsageError(ctx, "import needs at least one FILE");
    const std::string* format = args.Value("--format");
    if (format && *format != "transfer" && *format != "xml")
        return UsageError(ctx, "import: --format must be transfer or xml");
    const std::string* owner = args.Value("--owner");
    // Refused only when --format says transfer. Without --format, a file taken as a transfer file
    // by its name simply does not use the owner, so a mixed list works.
    if (owner && format && *format == "transfer")
        return UsageError(ctx, "import: --owner applies to Android XML files only");
    AndroidXmlImportOptions xmlOptions;
    if (owner) xmlOptions.owner = Utf8ToAnsi(*owner);

    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    bool ok = true;
    for (const std::string& path : args.operands) {
        // The form comes from --format, else from the name; never from the content.
        const bool xml = format ? *format == "xml" : IsAndroidXmlName(path);
        // A fresh tally for each file keeps one file's counts out of the next one's summary.
        ImportTally tally;
        Outcome outcome = RunWithProgressBar(
            ctx.err, ctx.errIsTerminal, "Importing", [&](const ProgressFn& progress) {
                return xml ? ImportAndroidXml(doc->Db(), path, xmlOptions, progress)
                           : ImportTransferFile(doc->Db(), path, progress, &tally);
            });
        // The XML import's summary has the counts already; a transfer file's gets them here.
        if (!xml && !outcome.error)
            outcome.text =
                ImportSucceededSummary(tally.added, tally.stored) + UnreadPiecesNote(tally);
        // Print comes before && so that a later file's outcome is shown even after an earlier
        // failure.
        ok = Print(ctx, outcome) && ok;
    }
    return ok ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
