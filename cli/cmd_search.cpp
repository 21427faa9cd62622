#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "manager/database/pane.h"
#include "manager/database/paging.h"
#include "manager/database/search.h"
#include "manager/database/tree.h"
#include "platform/codepage.h"

#include <unistd.h>

#include <iostream>

namespace parvox::cli {
namespace {

std::string Cell(const std::string& ansi) { return EscapeControls(AnsiToUtf8(ansi)); }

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
    int32_t page = 1;
    if (const std::string* v = args.Value("--page")) {
        const auto n = ParseMsgId(*v);
        if (!n || *n < 0) return UsageError(ctx, "search: --page needs a page number");
        page = *n;
    }

    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    const PaneSelection sel(request);
    PageState state{0, page};
    if (auto failure = RefreshPage(doc->Db(), sel, state)) {
        Print(ctx, *failure);
        return kExitFailure;
    }
    const PageLoad load = LoadPage(doc->Db(), sel, state);
    if (load.failure) {
        Print(ctx, *load.failure);
        return kExitFailure;
    }
    const bool terminal = &ctx.out == &std::cout && ::isatty(STDOUT_FILENO);
    ctx.out << "Page: " << state.currentPage << PageCountLabel(state.pageCount) << "\n";
    for (const PageMessage& m : load.messages) {
        const ListRow r = MakeListRow(sel.mode, m);
        ctx.out << Cell(r.sender) << '\t' << Cell(r.recipients) << '\t' << Cell(r.time) << '\t'
                << Cell(r.msgId) << '\t' << Cell(r.content) << '\t'
                << MarkedCell(SnippetOf(m.marked.empty() ? m.rec.Subject : m.marked), terminal)
                << "\n";
    }
    ctx.out << "Found: " << sel.searchTotal << "\n";
    return kExitOk;
}

}  // namespace parvox::cli
