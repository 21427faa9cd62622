/*
 * Prints one page of a selection as escaped, tab-separated text. PrintSelectionPage settles the
 * page state with RefreshPage, loads the messages for that state, then turns each into a list row
 * and appends its attachment labels. Database texts are in the code page and pass through Cell on
 * their way out. A failure at any step prints its reason and ends with kExitFailure.
 */
#include "cli/page_rows.h"

#include "cli/cmd_database.h"
#include "cli/terminal_text.h"
#include "manager/database/changes.h"
#include "manager/database/mms_parts.h"
#include "manager/database/mms_schema.h"
#include "manager/database/paging.h"
#include "platform/codepage.h"

#include <ostream>

namespace parvox::cli {

// The conversion has to come first: EscapeControls expects UTF-8 and would write a lone code page
// byte such as 0xE9 as "\xe9".
std::string Cell(const std::string& ansi) { return EscapeControls(AnsiToUtf8(ansi)); }

namespace {

// " [image/jpeg IMG_2041.jpg 182 KB]" for each attachment of an MMS; nothing for a message
// without any. Nothing at all on a failure (the reason in last error).
std::optional<std::string> AttachmentLabels(CSqliteDb& db, const CSmsRec& rec) {
    // An empty string means no labels, while nullopt means the lookup failed; callers must keep
    // the two apart.
    if (rec.MsgClass != kMmsClass) return std::string();
    const auto parts = ListMmsParts(db, rec.MsgID);
    if (!parts) return std::nullopt;
    std::string labels;
    for (const MmsPart& p : *parts)
        if (IsMmsAttachment(p)) labels += " " + EscapeControls(AttachmentLabel(p));
    return labels;
}

}  // namespace

int PrintSelectionPage(Context& ctx, const ParsedArgs& args, const std::string& command,
                       const PaneSelection& sel, const ExtraCell& extra) {
    int32_t page = 1;
    if (const std::string* value = args.Value("--page")) {
        // A negative number is refused here; 0 passes and goes on to RefreshPage unchanged.
        const auto n = ParseMsgId(*value);
        if (!n || *n < 0) return UsageError(ctx, command + ": --page needs a page number");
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
        const auto labels = AttachmentLabels(doc->Db(), m.rec);
        // The page line and earlier rows are already written by now, so the exit code is what
        // marks the output as incomplete.
        if (!labels) {
            Print(ctx, ErrorOccurred(doc->Db()));
            return kExitFailure;
        }
        // The labels were escaped when built; a second pass through Cell would double their
        // backslashes.
        ctx.out << Cell(r.sender) << '\t' << Cell(r.recipients) << '\t' << Cell(r.time) << '\t'
                << Cell(r.msgId) << '\t' << Cell(r.content) << *labels;
        // Written as it comes, so the callback itself must keep tabs and line breaks out of its
        // cell.
        if (extra) ctx.out << '\t' << extra(m);
        ctx.out << "\n";
    }
    return kExitOk;
}

}  // namespace parvox::cli
