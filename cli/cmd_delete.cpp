#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "manager/database/edits.h"
#include "manager/database/strings.h"
#include "platform/codepage.h"

namespace parvox::cli {
namespace {

// The failure line for an id that names no stored message.
void NotFound(Context& ctx, int32_t id) {
    ctx.out.flush();
    ctx.err << "No message with id " << id << ".\n";
}

}  // namespace
int RunDeleteContact(Context& ctx, const ParsedArgs& args) {
    const bool yes = args.Has("--yes");
    const auto& rest = args.operands;
    if (rest.size() != 1) return UsageError(ctx, "delete-contact needs exactly one ADDRESS");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    if (!yes && !Confirm(ctx, strings::kIds109ConfirmDeleteContact)) return kExitOk;
    return Print(ctx, DeleteContactMessages(doc->Db(), Utf8ToAnsi(rest[0]))) ? kExitOk
                                                                             : kExitFailure;
}

int RunDelete(Context& ctx, const ParsedArgs& args) {
    const bool yes = args.Has("--yes");
    const auto& rest = args.operands;
    if (rest.empty()) return UsageError(ctx, "delete needs at least one MSGID");
    std::vector<int32_t> ids;
    for (const std::string& a : rest) {
        const auto id = ParseMsgId(a);
        if (!id) return UsageError(ctx, "delete: '" + a + "' is not a message id");
        ids.push_back(*id);
    }
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    if (!yes && !Confirm(ctx, strings::kIds110ConfirmDeleteMessages)) return kExitOk;
    std::vector<int32_t> notFound;
    const bool ok = Print(ctx, DeleteMessages(doc->Db(), ids, &notFound));
    for (int32_t id : notFound) NotFound(ctx, id);
    return ok && notFound.empty() ? kExitOk : kExitFailure;
}

int RunEdit(Context& ctx, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 2) return UsageError(ctx, "edit needs a MSGID and a TEXT");
    const auto id = ParseMsgId(args[0]);
    if (!id) return UsageError(ctx, "edit: '" + args[0] + "' is not a message id");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    bool found = false;
    if (auto failure = SaveEditedText(doc->Db(), *id, Utf8ToAnsi(args[1]), &found)) {
        Print(ctx, *failure);
        return kExitFailure;
    }
    if (!found) {
        NotFound(ctx, *id);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace parvox::cli
