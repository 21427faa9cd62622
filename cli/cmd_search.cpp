#include "cli/commands.h"
#include "cli/page_rows.h"
#include "cli/terminal_text.h"
#include "manager/database/search.h"
#include "manager/database/search_run.h"
#include "manager/database/tree.h"
#include "platform/codepage.h"

#include <unistd.h>

#include <iostream>

namespace parvox::cli {
namespace {

// A snippet's marks as the reader sees them: bold on a terminal, else in brackets; every other
// control character escaped like a cell.
std::string MarkedCell(const std::string& marked, bool terminal) {
    std::string out, part;
    for (char c : marked) {
        if (c != kMarkStart && c != kMarkEnd) {
            part += c;
            continue;
        }
        out += Cell(part);
        part.clear();
        if (c == kMarkStart) out += terminal ? "\x1b[1m" : "[";
        else out += terminal ? "\x1b[0m" : "]";
    }
    return out + Cell(part);
}

// A text without marks: the search marked no word in it, or it holds the mark bytes itself
// (MarkMatches leaves such a text unmarked). Its bytes are all text, so they are escaped before
// the snippet is cut, and no \x01 or \x02 of the message can pass for a mark.
std::string UnmarkedCell(const std::string& ansi) {
    std::string flat = ansi;
    for (char& c : flat)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return Utf8SnippetOf(Cell(flat));  // Cell gives UTF-8
}

}  // namespace

int RunSearch(Context& ctx, const ParsedArgs& args) {
    if (args.operands.empty()) return UsageError(ctx, "search needs the words to find");
    std::string words;
    for (const std::string& w : args.operands) words += (words.empty() ? "" : " ") + w;
    SearchRequest request{Utf8ToAnsi(words), {}};
    auto value = [&](const char* name) {
        const std::string* v = args.Value(name);
        return v ? *v : std::string();
    };
    if (const std::string* folder = args.Value("--folder")) {
        // The names tree prints and the keys, in any letter case, as page takes them.
        const FolderEntry* entry = FindFolder(*folder);
        if (!entry)
            return UsageError(ctx, "search: unknown folder '" + EscapeControls(*folder) +
                                       "' ('parvox search --help' lists the folders)");
        request.filter.folderKey = entry->key;
    }
    request.filter.contact = Utf8ToAnsi(value("--contact"));
    request.filter.from = value("--from");
    request.filter.to = value("--to");
    if (auto problem = FilterProblem(request.filter)) return UsageError(ctx, "search: " + *problem);
    const PaneSelection sel(request);
    const bool terminal = &ctx.out == &std::cout && ::isatty(STDOUT_FILENO);
    const int rc = PrintSelectionPage(ctx, args, "search", sel, [&](const PageMessage& m) {
        return m.marked.empty() ? UnmarkedCell(m.rec.Subject)
                                : MarkedCell(SnippetOf(m.marked), terminal);
    });
    if (rc != kExitOk) return rc;
    ctx.out << "Found: " << sel.searchTotal << "\n";
    // Not an error: the answer stands, and scripts reading the lines above see them unchanged.
    if (sel.searchStale) {
        ctx.out.flush();
        ctx.err << kSearchMayBeStale << "\n";
    }
    return kExitOk;
}

}  // namespace parvox::cli
