// What `page` and `search` share: the --page option and a page of a selection printed as
// tab-separated rows with the list page's columns.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"
#include "manager/database/pane.h"

#include <functional>
#include <string>

namespace parvox::cli {

// One cell of a tab-separated line: nothing in it can break the line or reach the terminal as a
// control sequence.
std::string Cell(const std::string& ansi);

// A command's own last cell for a message, after the list page's columns.
using ExtraCell = std::function<std::string(const PageMessage&)>;

// Opens the database and prints page --page (1 when absent) of the selection: "Page: N/M", then a
// row per message, an MMS's content followed by its attachments (" [image/jpeg IMG_2041.jpg
// 182 KB]"), plus `extra`'s cell when given. A --page that is no page number is a usage
// error naming `command`, reported before the database is opened. The exit code.
int PrintSelectionPage(Context& ctx, const ParsedArgs& args, const std::string& command,
                       const PaneSelection& sel, const ExtraCell& extra = {});

}  // namespace parvox::cli
