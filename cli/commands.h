// The table of sub-commands. Each command is a few lines over an engine call; its options are
// declared once in the table and parsed before it runs.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"

#include <span>
#include <string>
#include <vector>

namespace parvox::cli {

struct Command {
    const char* name;
    const char* operands;  // the operands' synopsis, e.g. "FILE" or "MSGID..."
    const char* summary;
    std::span<const OptionDecl> options;
    int (*run)(Context& ctx, const ParsedArgs& args);
    // Interleaved for commands with operands only; StopAtFirst where the operands name a
    // sub-command with options of its own.
    OperandMode mode = OperandMode::Interleaved;
    std::string (*moreHelp)() = nullptr;  // added to the command's help, e.g. its sub-commands
};

std::span<const Command> Commands();

// The options before the command name (--codepage, --db, --version).
std::span<const OptionDecl> GlobalOptions();

// The phone's sub-commands, in the order their help lists them; their `run` is unused.
std::vector<const Command*> PhoneCommands();

// What `parvox` is, in the words of its help and its manual page.
inline constexpr const char* kParvoxDescription =
    "Moves a phone's text messages between transfer files, the PC message database\n"
    "and an emulated phone message store.";

// Parses the arguments after a command's name against its options: prints the command's help
// (exit 0) or the usage error "WHERE: ..." (exit 2) and returns that status, or nothing when
// `parsed` is ready for the command.
std::optional<int> ParseCommandArgs(Context& ctx, const std::string& where, const Command& command,
                                    const std::vector<std::string>& args, ParsedArgs& parsed);

// The phone's sub-commands for `parvox phone --help`.
std::string PhoneCommandsHelp();

int RunVerify(Context& ctx, const ParsedArgs& args);
int RunDump(Context& ctx, const ParsedArgs& args);
int RunImport(Context& ctx, const ParsedArgs& args);
int RunExport(Context& ctx, const ParsedArgs& args);
int RunDeleteAll(Context& ctx, const ParsedArgs& args);
int RunTree(Context& ctx, const ParsedArgs& args);
int RunPage(Context& ctx, const ParsedArgs& args);
int RunSearch(Context& ctx, const ParsedArgs& args);
int RunDeleteContact(Context& ctx, const ParsedArgs& args);
int RunDelete(Context& ctx, const ParsedArgs& args);
int RunEdit(Context& ctx, const ParsedArgs& args);
int RunAttachments(Context& ctx, const ParsedArgs& args);
int RunCheck(Context& ctx, const ParsedArgs& args);
int RunPhone(Context& ctx, const ParsedArgs& args);
int RunHelp(Context& ctx, const ParsedArgs& args);

}  // namespace parvox::cli
