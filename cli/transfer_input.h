// Opening a transfer file for the commands that read one: the header check and its messages.
#pragma once

#include "cli/cli.h"
#include "platform/file.h"

#include <optional>

namespace parvox::cli {

// Opens the file and checks its digest. On failure prints the file error's text or
// "File Validation Failed." to standard error and returns nothing.
std::optional<File> OpenValidTransferFile(Context& ctx, const std::string& path, uint32_t& count);

}  // namespace parvox::cli
