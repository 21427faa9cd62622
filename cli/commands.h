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
int RunImport(Context& ctx, const std::vector<std::string>& args);
int RunExport(Context& ctx, const std::vector<std::string>& args);
int RunDeleteAll(Context& ctx, const std::vector<std::string>& args);
int RunTree(Context& ctx, const std::vector<std::string>& args);
int RunPage(Context& ctx, const std::vector<std::string>& args);
int RunDeleteContact(Context& ctx, const std::vector<std::string>& args);
int RunDelete(Context& ctx, const std::vector<std::string>& args);
int RunEdit(Context& ctx, const std::vector<std::string>& args);
int RunPhone(Context& ctx, const std::vector<std::string>& args);

}  // namespace parvox::cli
