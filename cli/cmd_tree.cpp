/*
 * Prints the folders with their message counts and then the contacts, both from one LoadTree call
 * on the opened database. The headings are written only once loading has succeeded.
 */
#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "manager/database/tree.h"
#include "platform/codepage.h"

#include <ostream>

namespace parvox::cli {

int RunTree(Context& ctx, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "tree takes no arguments");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    Outcome failure;
    const auto tree = LoadTree(doc->Db(), &failure);
    if (!tree) {
        Print(ctx, failure);
        return kExitFailure;
    }
    ctx.out << "Folders\n";
    // kFolders and folderCounts are parallel: index i must mean the same folder in both, so a
    // change of order has to reach both.
    for (size_t i = 0; i < kFolders.size(); ++i)
        ctx.out << "  " << FolderItemText(kFolders[i], tree->folderCounts[i]) << "\n";
    ctx.out << "Contacts\n";
    for (const auto& contact : tree->contacts)
        ctx.out << "  " << EscapeControls(AnsiToUtf8(contact.DisplayTextAnsi())) << "\n";
    return kExitOk;
}

}  // namespace parvox::cli
