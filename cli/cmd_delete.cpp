/*
 * Carries out the commands that delete stored messages or change the text of one. Each checks its
 * operands before the database is opened, so a usage error leaves the file untouched. The three
 * deletions then ask through ConfirmDeletion, while an edit goes ahead unasked. Success lines are
 * written only after the database call has returned without an error, and the exit code tells a
 * script whether the named messages were there.
 */
#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "manager/database/changes.h"
#include "manager/database/delete_all.h"
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/strings.h"
#include "manager/database/warning_lines.h"
#include "manager/formats/summary.h"
#include "platform/codepage.h"

#include <ostream>

namespace parvox::cli {
namespace {

// The failure line for an id that names no stored message.
void NotFound(Context& ctx, int64_t id) {
    // Flushing first keeps this line after the earlier output when both streams end on the same
    // terminal.
    ctx.out.flush();
    ctx.err << "No message with id " << id << ".\n";
}

std::string Messages(uint64_t n) { return Plural(n, "message", "messages"); }

// An address that no message has: nothing to delete, and nothing to ask about.
int NoMessagesOf(Context& ctx, const std::string& address) {
    ctx.out.flush();
    ctx.err << "No messages of " << address << ": nothing deleted.\n";
    return kExitFailure;
}

// Asks before a deletion unless --yes was given. A question not answered yes (no answer at all
// included, as from /dev/null) deletes nothing and is said to: a script must not take it for a
// deletion that took place.
bool ConfirmDeletion(Context& ctx, const ParsedArgs& args, const std::string& question) {
    // With --yes the right side is not evaluated, so nothing is asked and no input line is used
    // up.
    if (args.Has("--yes") || Confirm(ctx, question)) return true;
    ctx.out.flush();
    ctx.err << "Nothing deleted.\n";
    return false;
}

}  // namespace

int RunDeleteAll(Context& ctx, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "delete-all takes only --yes");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    if (!ConfirmDeletion(ctx, args, WarningLines(strings::kDeleteAllWarning))) return kExitFailure;
    uint64_t deleted = 0;
    Outcomes failure;
    RunWithProgressBar(ctx.err, ctx.errIsTerminal, kDeletingAllLabel,
                       [&](const ProgressFn& progress) {
                           // The real result leaves through the captured failure; the empty
                           // Outcome returned below only satisfies the progress bar's signature.
                           failure = DeleteAllMessages(doc->Db(), &deleted, progress);
                           return Outcome{};
                       });
    // Print returns true for an empty list, so no outcomes at all means the deletion succeeded.
    if (!Print(ctx, failure)) return kExitFailure;
    ctx.out << "Deleted " << Messages(deleted) << ".\n";
    return kExitOk;
}

int RunDeleteContact(Context& ctx, const ParsedArgs& args) {
    const auto& rest = args.operands;
    if (rest.size() != 1) return UsageError(ctx, "delete-contact needs exactly one ADDRESS");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    // The address is kept in two forms: the code page form to search the database with, and the
    // escaped one to show on the terminal. They must not be swapped.
    const std::string ansi = Utf8ToAnsi(rest[0]);
    const std::string address = EscapeControls(rest[0]);
    const auto found = CountContactDeletion(doc->Db(), ansi);
    if (!found) {
        Print(ctx, ErrorOccurred(doc->Db()));
        return kExitFailure;
    }
    // All three counts must be zero. With 0 messages, 0 deleted items and 2 other messages there
    // is still work to do: the address is taken off the recipients of those two.
    auto nothing = [](const ContactDeletion& d) {
        return d.messages == 0 && d.deletedItems == 0 && d.otherMessages == 0;
    };
    if (nothing(*found)) return NoMessagesOf(ctx, address);
    if (!ConfirmDeletion(ctx, args, DeleteContactQuestion(*found))) return kExitFailure;
    ContactDeletion done;
    // The counts reported below come from done, which this call fills, not from the earlier count
    // that the question was built on.
    if (!Print(ctx, DeleteContactMessages(doc->Db(), ansi, &done))) return kExitFailure;
    // Another program may have deleted them since they were counted.
    if (nothing(done)) return NoMessagesOf(ctx, address);
    ctx.out << "Deleted " << Messages(done.messages) << " of " << address << ".";
    if (done.deletedItems > 0)
        ctx.out << " Also deleted its "
                << Plural(done.deletedItems, "received message", "received messages")
                << " in Deleted Items.";
    if (done.otherMessages > 0)
        ctx.out << " " << address << " left the recipients of "
                << Plural(done.otherMessages, "other message", "other messages") << ".";
    ctx.out << "\n";
    return kExitOk;
}

int RunDelete(Context& ctx, const ParsedArgs& args) {
    const auto& rest = args.operands;
    if (rest.empty()) return UsageError(ctx, "delete needs at least one MSGID");
    std::vector<int64_t> ids;
    // Every id is parsed before anything is opened, so a bad third id means the first two are not
    // deleted either.
    for (const std::string& a : rest) {
        const auto id = ParseMsgId(a);
        if (!id) return UsageError(ctx, "delete: '" + a + "' is not a message id");
        ids.push_back(*id);
    }
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    if (!ConfirmDeletion(ctx, args, strings::kIds110ConfirmDeleteMessages)) return kExitFailure;
    std::vector<int64_t> notFound;
    if (!Print(ctx, DeleteMessages(doc->Db(), ids, &notFound))) return kExitFailure;
    // With three ids of which one is not found, this prints a count of 2, the loop below names the
    // third, and the exit code is a failure. When none is found, only the failure lines appear.
    if (notFound.size() < ids.size())
        ctx.out << "Deleted " << Messages(ids.size() - notFound.size()) << ".\n";
    for (int64_t id : notFound) NotFound(ctx, id);
    return notFound.empty() ? kExitOk : kExitFailure;
}

int RunEdit(Context& ctx, const ParsedArgs& parsed) {
    const auto& args = parsed.operands;
    if (args.size() != 2) return UsageError(ctx, "edit needs a MSGID and a TEXT");
    const auto id = ParseMsgId(args[0]);
    if (!id) return UsageError(ctx, "edit: '" + args[0] + "' is not a message id");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    bool found = false;
    // Two results are kept apart: a returned outcome is a failed save, while an empty one with
    // found still false means that no message has this id.
    if (auto failure = SaveEditedText(doc->Db(), *id, Utf8ToAnsi(args[1]), &found)) {
        Print(ctx, *failure);
        return kExitFailure;
    }
    if (!found) {
        NotFound(ctx, *id);
        return kExitFailure;
    }
    ctx.out << "Saved the new text of message " << *id << ".\n";
    return kExitOk;
}

}  // namespace parvox::cli
