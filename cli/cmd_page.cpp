/*
 * Turns --folder or --contact into a pane selection and leaves the printing of the page to
 * PrintSelectionPage.
 */
#include "cli/commands.h"
#include "cli/page_rows.h"
#include "cli/terminal_text.h"
#include "manager/database/tree.h"
#include "platform/codepage.h"

namespace parvox::cli {

int RunPage(Context& ctx, const ParsedArgs& args) {
    const std::string* folder = args.Value("--folder");
    const std::string* contact = args.Value("--contact");
    // The two tests are equal when both options are given or neither is, so exactly one gets past.
    // The else branch below relies on this when it dereferences contact.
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
    return PrintSelectionPage(ctx, args, "page", sel);
}

}  // namespace parvox::cli
