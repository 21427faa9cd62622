#include "cli/page_rows.h"

#include "cli/cmd_database.h"
#include "cli/terminal_text.h"
#include "manager/database/paging.h"
#include "platform/codepage.h"

#include <limits>
#include <ostream>

namespace parvox::cli {

std::string Cell(const std::string& ansi) { return EscapeControls(AnsiToUtf8(ansi)); }

int PrintSelectionPage(Context& ctx, const ParsedArgs& args, const std::string& command,
                       const PaneSelection& sel, const ExtraCell& extra) {
    int32_t page = 1;
    if (const std::string* value = args.Value("--page")) {
        const auto n = ParseMsgId(*value);
        if (!n || *n < 0 || *n > std::numeric_limits<int32_t>::max())
            return UsageError(ctx, command + ": --page needs a page number");
        page = static_cast<int32_t>(*n);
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
                << Cell(r.msgId) << '\t' << Cell(r.content);
        if (extra) ctx.out << '\t' << extra(m);
        ctx.out << "\n";
    }
    return kExitOk;
}

}  // namespace parvox::cli
