/*
 * Opens and prepares the message database for the commands and carries their words to and from the
 * terminal. Opening runs in a fixed order: the open itself, then the tallies and search index if
 * they are needed, then the drift repair if the caller asked for it. A failed open is printed here
 * and comes back as a null pointer, so a caller only has to return its exit code. Outcome texts
 * are held in the code page and turned into UTF-8 just before they are written.
 */
#include "cli/cmd_database.h"

#include "cli/progress_bar.h"
#include "cli/terminal_text.h"
#include "manager/database/drift.h"
#include "manager/database/prepare.h"
#include "platform/codepage.h"

#include <charconv>
#include <istream>
#include <ostream>

namespace parvox::cli {

namespace {

// Tells the caller nothing: a repair that fails, or a file that cannot be written, ends as a
// notice and the open goes on.
void RepairDriftAtOpen(Context& ctx, CZorbelDoc& doc) {
    const std::optional<Drift> drift = FindDrift(doc.Db());
    if (!drift || !drift->Any()) return;
    std::string notice;
    if (!CanWriteDatabase(doc.Db())) {
        notice = UnrepairableNotice(doc.Path(), *drift);
    } else {
        notice = RunWithProgressBar(ctx.err, ctx.errIsTerminal, kRepairingLabel,
                                    [&](const ProgressFn& progress) {
                                        // An empty result from RepairDrift means success and is
                                        // replaced by the repaired notice; an Outcome it does
                                        // return is shown instead.
                                        return RepairDrift(doc.Db(), *drift, progress)
                                            .value_or(Outcome{RepairedNotice(*drift), false});
                                    })
                     .text;
    }
    ctx.out.flush();
    ctx.err << AnsiToUtf8(notice) << "\n";
}

}  // namespace

std::unique_ptr<CZorbelDoc> OpenDocument(Context& ctx, bool repairDrift) {
    auto doc = std::make_unique<CZorbelDoc>(ctx.dbPath, false);
    if (doc->OpenOutcome()) {
        Print(ctx, *doc->OpenOutcome());
        return nullptr;
    }
    // A database of an earlier version gets its tallies and search index first, under the bar
    // when there are messages to go through (a new file gets them at once).
    int32_t messages = 0;
    if (NeedsPreparing(doc->Db())) {
        // exists gives 0 or 1 without counting the table. A query that fails is treated like an
        // empty table: prepared without a bar.
        if (SqliteQueryInt(doc->Db(), "select exists (select 1 from SMSMsg)", messages) != 0 ||
            messages == 0)
            PrepareDatabase(doc->Db());
        else
            RunWithProgressBar(ctx.err, ctx.errIsTerminal, kPreparingLabel,
                               [&](const ProgressFn& progress) {
                                   PrepareDatabase(doc->Db(), progress);
                                   return Outcome{};
                               });
    }
    if (repairDrift) RepairDriftAtOpen(ctx, *doc);
    return doc;
}

bool Confirm(Context& ctx, const std::string& question) {
    ctx.out << question << " [y/N] " << std::flush;
    std::string answer;
    // End of input counts as no, so a run without a terminal never agrees by accident.
    if (!std::getline(ctx.in, answer)) return false;
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    // tolower is undefined for negative values, hence the step through unsigned char.
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

bool Print(Context& ctx, const Outcome& outcome) {
    // Outcomes quote file names, folder paths and the user's texts.
    const std::string text = EscapeMessage(AnsiToUtf8(outcome.text));
    if (outcome.error) {
        ctx.out.flush();
        ctx.err << text << "\n";
    } else {
        ctx.out << text << "\n";
    }
    return !outcome.error;
}

bool Print(Context& ctx, const Outcomes& outcomes) {
    bool ok = true;
    // Print stands left of && so that outcomes after a failed one are still printed.
    for (const Outcome& o : outcomes) ok = Print(ctx, o) && ok;
    return ok;
}

std::optional<int64_t> ParseMsgId(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The number must use up the whole text: "12x" stops at the x and is refused.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace parvox::cli
