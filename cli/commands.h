// The table of sub-commands. Each command is a few lines over an engine call.
#pragma once

#include "cli/cli.h"

#include <span>
#include <string>
#include <vector>

namespace parvox::cli {

struct Command {
    const char* name;
    const char* synopsis;  // arguments, shown in the help
    const char* summary;
    int (*run)(Context& ctx, const std::vector<std::string>& args);
};

std::span<const Command> Commands();

int RunVerify(Context& ctx, const std::vector<std::string>& args);
int RunDump(Context& ctx, const std::vector<std::string>& args);

}  // namespace parvox::cli
