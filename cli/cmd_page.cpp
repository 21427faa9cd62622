#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "manager/database/pane.h"
#include "manager/database/paging.h"
#include "manager/database/tree.h"
#include "platform/codepage.h"

#include <ostream>

namespace parvox::cli {
namespace {

// One cell of a tab-separated line: nothing in it can break the line or reach the terminal as a
// control sequence.
std::string Cell(const std::string& ansi) { return EscapeControls(AnsiToUtf8(ansi)); }

}  // namespace

int RunPage(Context& ctx, const ParsedArgs& args) {
    const std::string* folder = args.Value("--folder");
    const std::string* contact = args.Value("--contact");
    if (!args.operands.empty() || (folder != nullptr) == (contact != nullptr))
        return UsageError(ctx, "page needs one of --folder KEY or --contact ADDRESS");
    PaneSelection sel;
    if (folder) {
        const FolderEntry* entry = FindFolder(*folder);
        if (!entry)
            return UsageError(ctx, "page: unknown folder '" + EscapeControls(*folder) +
                                       "' ('parvox page --help' lists the folders)");
        sel.folderPattern = entry->pattern;
        sel.mode = ViewMode::Folder;
    } else {
        sel.contactAddress = Utf8ToAnsi(*contact);
        sel.mode = ViewMode::Contact;
    }
    int32_t page = 1;
    if (const std::string* value = args.Value("--page")) {
        const auto n = ParseMsgId(*value);
        if (!n || *n < 0) return UsageError(ctx, "page: --page needs a page number");
        page = *n;
    }

    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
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
    ctx.out << "Page: " << state.currentPage << PageCountLabel(state.pageCount) << "\n";
    for (const PageMessage& m : load.messages) {
        const ListRow r = MakeListRow(sel.mode, m);
        ctx.out << Cell(r.sender) << '\t' << Cell(r.recipients) << '\t' << Cell(r.time) << '\t'
                << Cell(r.msgId) << '\t' << Cell(r.content) << "\n";
    }
    return kExitOk;
}

}  // namespace parvox::cli
