/*
 * Prints a transfer file as JSON, one object per line, reading and writing one record at a time.
 * The file is opened and its record count obtained first; RunDump then reads exactly that many
 * records in file order and RecordJson turns each into a line. The first record that cannot be
 * read ends the command with a failure, and the lines before it stay printed.
 */
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/terminal_text.h"
#include "cli/transfer_input.h"
#include "platform/codepage.h"
#include "transfer/reader.h"

#include <ostream>

namespace parvox::cli {
namespace {

// The conversion comes first, because the JSON is written in UTF-8 while the records hold code
// page text.
std::string Text(const std::string& ansi) { return JsonString(AnsiToUtf8(ansi)); }

// Two 32-bit halves, low first, stay exact even in JSON readers that keep numbers as doubles,
// which a single 64-bit number might not.
std::string Words(uint32_t low, uint32_t high) {
    return "[" + std::to_string(low) + ", " + std::to_string(high) + "]";
}

std::string RecordJson(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                       bool senderMatched, const RecordLeftOut& leftOut) {
    std::string j = "{\"class\": " + Text(rec.MsgClass) + ", \"folder\": " + Text(rec.Folder);
    j += ", \"mtime\": " + Words(rec.LWMTime, rec.HWMTime);
    j += ", \"dtime\": " + Words(rec.LWDTime, rec.HWDTime);
    // The cast makes a value with its top bit set print as a large positive number, not a negative
    // one.
    j += ", \"flags\": " + std::to_string(static_cast<uint32_t>(rec.MsgFlag));
    j += ", \"size\": " + std::to_string(static_cast<uint32_t>(rec.MsgSize));
    j += ", \"recipients\": [";
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (i) j += ", ";
        j += "{\"name\": " + Text(recipients[i].RecName) +
             ", \"address\": " + Text(recipients[i].RecAddress) +
             ", \"type\": " + std::to_string(recipients[i].RecFlag) + "}";
    }
    j += "]";
    // Pieces of the recipient line that did not parse are not shown, but never hidden.
    if (const uint32_t unparsed = leftOut.recipientEntries + leftOut.emptyPieces)
        j += ", \"unparsed_recipients\": " + std::to_string(unparsed);
    j += ", \"sender\": ";
    // An unmatched sender becomes null, so it can be told from a sender whose name and address are
    // empty.
    j += senderMatched
             ? "{\"name\": " + Text(rec.Sender) + ", \"address\": " + Text(rec.SendAddress) + "}"
             : std::string("null");
    j += ", \"text\": " + Text(rec.Subject) + "}";
    return j;
}

}  // namespace

int RunDump(Context& ctx, const ParsedArgs& args) {
    if (args.operands.size() != 1) return UsageError(ctx, "dump needs exactly one FILE");
    uint32_t count = 0;
    std::optional<File> file = OpenValidTransferFile(ctx, args.operands[0], count);
    if (!file) return kExitFailure;
    try {
        CSmsRec rec;
        CSmsRecRecipients recipients;
        for (uint32_t i = 1; i <= count; ++i) {
            // Declared inside the loop so that no record inherits the match or the counts of the
            // one before, while rec and recipients are reused.
            bool senderMatched = false;
            RecordLeftOut leftOut;
            const RecordRead read =
                ReadTransferRecord(*file, rec, recipients, &senderMatched, &leftOut);
            if (read != RecordRead::Ok) {
                ctx.out.flush();
                ctx.err << "No." << i << ", " << RecordReadText(read) << "\n";
                return kExitFailure;
            }
            ctx.out << RecordJson(rec, recipients, senderMatched, leftOut) << "\n";
        }
    } catch (const FileException& e) {
        ctx.out.flush();
        ctx.err << EscapeMessage(e.what()) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace parvox::cli
