// parvox phone seed / list / dump.
#include "cli/cmd_phone.h"
#include "cli/json.h"
#include "cli/terminal_text.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/store_batch.h"
#include "platform/codepage.h"

#include <charconv>
#include <ostream>

namespace parvox::cli::phone {
namespace {

// Accepts plain decimal digits that fit 32 bits and nothing else: "-1", "12x" and "4294967296" all
// fail. After "12x" out already holds 12, so the caller must not use it when the result is false.
bool ParseCount(const std::string& text, uint32_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string Json(std::u16string_view text) { return JsonString(WideToUtf8(text)); }

// Low half first, the same order as in the dump of a transfer file.
std::string Words(FileTime t) {
    return "[" + std::to_string(t.low) + ", " + std::to_string(t.high) + "]";
}

std::string MessageJson(const std::u16string& folder, CSmsMessage& m) {
    std::string j = "{\"folder\": " + Json(folder) + ", \"class\": " + Json(m.MessageClass());
    j += ", \"mtime\": " + Words(m.LastModificationTime());
    j += ", \"dtime\": " + Words(m.DeliveryTime());
    j += ", \"flags\": " + std::to_string(m.Flags()) + ", \"size\": " + std::to_string(m.Size());
    j += ", \"sender\": {\"name\": " + Json(m.SenderName()) +
         ", \"address\": " + Json(m.SenderAddress()) + "}";
    j += ", \"recipients\": [";
    // Null recipients would come out as an empty list, the same as a message that has none.
    // RunDumpPhone therefore turns such a message away before calling this.
    if (const CSmsMessage::Recipients* recipients = m.GetRecipients()) {
        for (size_t i = 0; i < recipients->size(); ++i) {
            const CSmsRecipient& r = (*recipients)[i];
            if (i) j += ", ";
            j += "{\"name\": " + Json(r.name) + ", \"address\": " + Json(r.address) +
                 ", \"type\": " + std::to_string(r.type) + "}";
        }
    }
    j += "], \"text\": " + Json(m.Text()) + "}";
    return j;
}

// Prefers the reason the store noted during the walk and falls back to a general sentence when
// there is none. The folder lines already printed are flushed first, so the reason follows them.
int WalkFailed(Context& ctx, const CSmsStore& store) {
    ctx.out.flush();
    ctx.err << (store.WalkFault().empty() ? std::string("Cannot read the phone's folders.")
                                          : EscapeMessage(WideToUtf8(store.WalkFault())))
            << "\n";
    return kExitFailure;
}

}  // namespace

int RunSeed(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args) {
    uint32_t count = 200, seed = 1;
    if (!args.operands.empty()) return UsageError(ctx, "seed takes only --messages and --seed");
    // Pairs each option with the variable it sets. An option that is not given leaves its default
    // alone, so a plain seed adds 200 messages from seed 1.
    for (const auto& [name, target] : {std::pair{"--messages", &count}, std::pair{"--seed", &seed}}) {
        const std::string* value = args.Value(name);
        if (value && !ParseCount(*value, *target))
            return UsageError(ctx, std::string(name) + " needs a number");
    }
    CSmsStore store(phone, u"SMS");
    if (!store.IsOpen()) return AccountFailed(ctx, store);
    // On a refusal the command ends without a count, so the success line below appears only when
    // the whole seeding went through.
    if (!SeedPhone(store, count, seed)) {
        ctx.err << "The phone refused a message.\n";
        return kExitFailure;
    }
    ctx.out << "Added " << count << " messages.\n";
    return kExitOk;
}

// Prints a path, a tab and a count for each folder, and sums the counts so that the end of the
// walk can be checked against the store.
int RunList(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "list takes no arguments");
    CSmsStore store(phone, u"SMS");
    if (!store.IsOpen()) return AccountFailed(ctx, store);
    // One read of the store: the counts and the check below see the same messages.
    const StoreBatch oneRead(store.Store());
    uint64_t listed = 0;
    const bool ok = ForEachFolder(store, [&](CSmsFolder& folder) {
        CSmsMessageList* list = folder.GetMessageList();
        // A folder whose message list cannot be had is shown with 0 and the walk goes on; the
        // final check on the total decides whether the listing counts as complete.
        const uint32_t count = list ? list->GetRowCount() : 0;
        // A folder's name came from a restored file: escaped, its backslashes kept.
        ctx.out << EscapeMessage(WideToUtf8(folder.GetPath())) << "\t" << count << "\n";
        listed += count;
        return true;
    });
    // The total is checked only if the walk itself succeeded. Either failure goes to WalkFailed,
    // after the lines have already been printed, so a script must look at the exit code.
    return ok && ReachedEveryMessage(store, listed) ? kExitOk : WalkFailed(ctx, store);
}

// Walks the folders and writes each message as it is reached, so a failure part way leaves the
// earlier lines in the output and shows in the exit code.
int RunDumpPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args) {
    if (!args.operands.empty()) return UsageError(ctx, "dump takes no arguments");
    CSmsStore store(phone, u"SMS");
    if (!store.IsOpen()) return AccountFailed(ctx, store);
    // One read of the store: the messages and the check below see the same ones.
    const StoreBatch oneRead(store.Store());
    uint64_t dumped = 0;
    const bool ok = ForEachFolder(store, [&](CSmsFolder& folder) {
        CSmsMessageList* list = folder.GetMessageList();
        // Stricter than the listing: without a list that can be read from its start there are no
        // messages to show, so the walk is reported as failed.
        if (!list || !list->Reset()) return false;
        const std::u16string path = folder.GetPath();
        while (list->Next()) {
            CSmsMessage& message = *list->Current();
            // Tested before the line is built, because MessageJson would show unreadable
            // recipients as an empty list. The note is made on the folder so that WalkFailed can
            // have a reason to print.
            if (!message.GetRecipients()) {
                NoteUnreadableRecipients(folder);
                return false;
            }
            ctx.out << MessageJson(path, message) << "\n";
            ++dumped;
        }
        // Next returns false both at the end of the list and on an error; Failed tells the two
        // apart.
        return !list->Failed();
    });
    return ok && ReachedEveryMessage(store, dumped) ? kExitOk : WalkFailed(ctx, store);
}

}  // namespace parvox::cli::phone
