/*
 * Lists the attachments of one message, or saves them into a folder when --save is given.
 * RunAttachments checks the id, opens the database, makes sure the message exists, then walks its
 * parts and prints a line for each attachment. A malformed id is a usage error, while a missing
 * message or a database error is a failure.
 */
#include "cli/cmd_database.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "manager/database/changes.h"
#include "manager/database/mms_parts.h"
#include "manager/formats/attachment_files.h"
#include "manager/formats/summary.h"

#include <ostream>

namespace parvox::cli {
namespace {

// 1 when the message exists, 0 when not, -1 on a failure.
int MessageExists(CSqliteDb& db, int32_t id) {
    int32_t n = 0;
    // A failed query gets its own result, so that it is not reported as a missing message.
    if (SqliteQueryInt(db, "select count(*) from smsmsg where msgid = ?", n,
                       {CSqliteParam::Int(id)}) != 0)
        return -1;
    return n > 0 ? 1 : 0;
}

// "NAME\tTYPE\tBYTES": a line of the listing, the name and type escaped for the terminal.
void PrintLine(Context& ctx, const std::string& name, const MmsPart& p, const char* note = nullptr) {
    ctx.out << EscapeControls(name) << '\t' << EscapeControls(BareContentType(p.contentType))
            << '\t';
    // The note appears only with an unreadable part, giving "unreadable, not saved" in place of
    // the size.
    if (p.unreadable) ctx.out << "unreadable" << (note ? note : "");
    else ctx.out << p.size;
    ctx.out << "\n";
}

}  // namespace

int RunAttachments(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "attachments needs exactly one MSGID");
    const auto id = ParseMsgId(args.operands[0]);
    if (!id)
        return UsageError(ctx, "attachments: '" + EscapeControls(args.operands[0]) +
                                   "' is not a message id");
    const std::string* folder = args.Value("--save");
    auto doc = OpenDocument(ctx);
    if (!doc) return kExitFailure;
    CSqliteDb& db = doc->Db();
    const int exists = MessageExists(db, *id);
    // The optional is also empty when the message is missing, so the next test looks at exists as
    // well before calling it a failure. Past both checks, parts holds a list.
    const auto parts = exists == 1 ? ListMmsParts(db, *id) : std::nullopt;
    if (exists == -1 || (exists == 1 && !parts)) {
        Print(ctx, ErrorOccurred(db));
        return kExitFailure;
    }
    if (exists == 0) {
        ctx.err << "No message with id " << *id << ".\n";
        return kExitFailure;
    }
    uint64_t listed = 0, saved = 0;
    for (const MmsPart& p : *parts) {
        // Other parts of the message are passed over and not counted.
        if (!IsMmsAttachment(p)) continue;
        ++listed;
        if (!folder) {
            PrintLine(ctx, MmsPartName(p), p);
            continue;
        }
        if (p.unreadable) {  // nothing to write: the backup held no readable bytes
            PrintLine(ctx, MmsPartName(p), p, ", not saved");
            continue;
        }
        const SavedAttachment done = SaveMmsAttachmentIn(db, p, *folder);
        if (done.outcome.error) {
            // Puts the lines of the files already saved ahead of the error. The first failed save
            // ends the command, and those files stay.
            ctx.out.flush();
            Print(ctx, done.outcome);
            return kExitFailure;
        }
        // Shows the name that the save reported, not the one worked out from the part.
        PrintLine(ctx, done.name, p);
        ++saved;
    }
    // With three attachments, one of them unreadable, listed is 3 and saved is 2, and the summary
    // gives 2. A plain listing has no closing line.
    if (listed == 0) ctx.out << "Message " << *id << " has no attachments.\n";
    else if (folder)
        ctx.out << "Saved " << Plural(saved, "attachment", "attachments") << " in "
                << EscapeControls(*folder) << ".\n";
    return kExitOk;
}

}  // namespace parvox::cli
