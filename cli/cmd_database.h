// What the database commands share: opening the message database, asking on the terminal,
// printing outcomes, and converting texts between the terminal (UTF-8) and the code page.
#pragma once

#include "cli/cli.h"
#include "manager/database/document.h"
#include "manager/database/outcome.h"

#include <memory>
#include <optional>
#include <string>

namespace parvox::cli {

// The progress bar's label while a database of an earlier version gets its tallies.
inline constexpr const char* kPreparingLabel = "Preparing the message database";

// The progress bar's label while `check` compares the side tables with a fresh build.
inline constexpr const char* kCheckingLabel = "Checking the message database";

// The database of --db or the default location; nullptr (after printing
// "Failed to open database file.") when it cannot be opened. Missing tallies are built here,
// with the progress bar on a terminal. With repairDrift, the cheap consistency check runs next
// (drift.h): what drifted is rebuilt under the bar, or, where the file cannot be written, told;
// either notice goes to standard error, so a command's own output stays as it is.
std::unique_ptr<CZorbelDoc> OpenDocument(Context& ctx, bool repairDrift = true);

// Prints the question and reads one line from ctx.in; true only for "y" or "yes" (any case).
bool Confirm(Context& ctx, const std::string& question);

// Success texts to standard output, errors to standard error. True when none was an error.
bool Print(Context& ctx, const Outcome& outcome);
bool Print(Context& ctx, const Outcomes& outcomes);

// A message id argument: a decimal integer, nothing else.
std::optional<int32_t> ParseMsgId(const std::string& text);

}  // namespace parvox::cli
