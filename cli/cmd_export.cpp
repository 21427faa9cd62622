/*
 * Exports the database to one file, in the form given by --format or else suggested by the file's
 * name. There are two ways through: pdf and html go to ExportDocument, which builds a selection
 * and runs a document job, while transfer, text, xml and csv are written straight from the
 * database. An option that does not apply to the chosen form is refused, not ignored. These checks
 * all come before the database is opened, so a usage error costs no preparation or repair.
 */
#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "manager/database/export.h"
#include "manager/database/tree.h"
#include "manager/document/gui_application.h"
#include "manager/document/pdf_document.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/csv_export.h"
#include "manager/formats/html_document.h"
#include "platform/codepage.h"

#include "parvox_version.h"

#include <QLocale>

#include <array>
#include <ctime>
#include <string_view>

namespace parvox::cli {
namespace {

// The options that choose what a document (pdf, html) holds; the other forms export everything.
constexpr std::array<const char*, 6> kDocumentOptions = {"--folder", "--contact", "--search",
                                                         "--from",   "--to",      "--paper"};

// The form a name asks for without --format: Android XML for *.xml, CSV for *.csv, a PDF for
// *.pdf, a web page for *.html and *.htm (letter case aside, as the import reads *.xml), a text
// listing for *.txt, else a transfer file.
std::string_view FormatForName(const std::string& path) {
    // The first match wins. The views returned point at string literals, so they stay valid after
    // path is gone.
    if (IsAndroidXmlName(path)) return "xml";
    if (IsCsvName(path)) return "csv";
    if (document::IsPdfName(path)) return "pdf";
    if (IsHtmlName(path)) return "html";
    return ExportFormFor(path) == ExportForm::Text ? "text" : "transfer";
}

// The document's selection from the options, or the usage error's text.
std::variant<DocumentSelection, std::string> SelectionFrom(const ParsedArgs& args) {
    DocumentSelection s;
    // Stays All when none of the three choosing options is given; --from and --to can still be set
    // then.
    s.kind = DocumentKind::All;
    // Each option overwrites kind, so --folder with --contact would leave Conversation. The count
    // catches this: at 2 the selection is refused below before anyone sees it.
    int chosen = 0;
    if (const std::string* folder = args.Value("--folder")) {
        const FolderEntry* entry = FindFolder(*folder);
        if (!entry)
            return "export: unknown folder '" + EscapeControls(*folder) +
                   "' ('parvox export --help' lists the folders)";
        s.kind = DocumentKind::Folder;
        s.folderKey = entry->key;
        ++chosen;
    }
    if (const std::string* contact = args.Value("--contact")) {
        s.kind = DocumentKind::Conversation;
        s.contactAddress = Utf8ToAnsi(*contact);
        ++chosen;
    }
    if (const std::string* words = args.Value("--search")) {
        s.kind = DocumentKind::Search;
        s.searchWords = Utf8ToAnsi(*words);
        ++chosen;
    }
    if (chosen > 1) return std::string("export: give one of --folder, --contact and --search");
    if (const std::string* from = args.Value("--from")) s.from = *from;
    if (const std::string* to = args.Value("--to")) s.to = *to;
    // Must come after the dates are filled in, since it judges the selection as a whole.
    if (auto problem = SelectionProblem(s)) return "export: " + *problem;
    return s;
}

int ExportDocument(Context& ctx, const ParsedArgs& args, const std::string& path,
                   std::string_view format) {
    auto selection = SelectionFrom(args);
    if (auto* error = std::get_if<std::string>(&selection)) return UsageError(ctx, *error);
    // The system locale gives the default size; a --paper option replaces it.
    document::Paper paper = document::PaperForLocale(QLocale::system());
    if (const std::string* name = args.Value("--paper")) {
        const auto chosen = document::PaperFromName(*name);
        if (!chosen) return UsageError(ctx, "export: --paper must be a4 or letter");
        paper = *chosen;
    }
    // Checked after the name, so a wrong size given with html is reported as a wrong size first.
    if (args.Has("--paper") && format != "pdf")
        return UsageError(ctx, "export: --paper applies to pdf only");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    const DocumentMaker maker{std::string("parvox ") + kParvoxVersion, std::time(nullptr),
                              document::AccountAuthor()};
    // Qt's fonts and text layout need a QGuiApplication object, so it has to exist before the PDF
    // job is made.
    if (format == "pdf") document::EnsureGuiApplication();
    // Cannot throw: the other alternative, the error text, has already returned above.
    const DocumentSelection& sel = std::get<DocumentSelection>(selection);
    const Outcome outcome = RunWithProgressBar(
        ctx.err, ctx.errIsTerminal, format == "pdf" ? "Writing the PDF" : "Writing the web page",
        [&](const ProgressFn& progress) {
            // Both makers give the same kind of job, so one RunDocumentJob call serves either form
            // and its Outcome passes through the progress bar.
            const auto job = format == "pdf"
                                 ? document::MakePdfDocumentJob(doc->Db(), path, sel, maker, paper)
                                 : MakeHtmlDocumentJob(doc->Db(), path, sel, maker);
            return RunDocumentJob(*job, progress);
        });
    return Print(ctx, outcome) ? kExitOk : kExitFailure;
}

}  // namespace

int RunExport(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "export needs exactly one FILE");
    const std::string& path = args.operands[0];
    const std::string* given = args.Value("--format");
    if (given && *given != "transfer" && *given != "text" && *given != "xml" && *given != "csv" &&
        *given != "pdf" && *given != "html")
        return UsageError(ctx, "export: --format must be transfer, text, xml, csv, pdf or html");
    // The view refers to the string held in args or to a literal, both of which outlast this call.
    const std::string_view format = given ? std::string_view(*given) : FormatForName(path);
    if (args.Has("--include-deleted") && format != "xml")
        return UsageError(ctx, "export: --include-deleted applies to Android XML only");
    // Documents leave here, so the loop below only meets the four forms that take none of the
    // document options.
    if (format == "pdf" || format == "html") return ExportDocument(ctx, args, path, format);
    for (const char* option : kDocumentOptions)
        if (args.Has(option))
            return UsageError(ctx, std::string("export: ") + option +
                                       " applies to a document (pdf, html) only");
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
            // Only text and transfer can get this far, so whatever is not text is transfer.
            return ExportDatabase(doc->Db(), path,
                                  format == "text" ? ExportForm::Text : ExportForm::Transfer,
                                  progress);
        });
    return Print(ctx, outcome) ? kExitOk : kExitFailure;
}

}  // namespace parvox::cli
