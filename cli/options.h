// The one option parser of `parvox`: each command declares its options once (name, value or
// flag, help); the parser reads them and the help texts are made from the same declarations.
// Syntax: "--name VALUE" and "--name=VALUE" alike, a flag as "--name"; "-h" or "--help" asks
// for help; "--" ends the options (everything after it is an operand). An unknown option, an
// option given twice, a missing value or a value given to a flag is a usage error.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvox::cli {

struct OptionDecl {
    const char* name;   // with its dashes, e.g. "--folder"
    const char* value;  // the value's name in the help, e.g. "KEY"; nullptr for a flag
    const char* help;
    // The values the option takes, separated by "|" ("transfer|xml"; a value may hold a space,
    // "Sent Items"), for the help, the manual and completion; nullptr when any value goes (a
    // path, a number).
    const char* choices = nullptr;
};

// The option's values, in their declared order; none for an option without choices.
std::vector<std::string> Choices(const OptionDecl& decl);

// The values as the help shows them, ready to type: "transfer, xml", "Inbox, \"Sent Items\"".
std::string ChoicesText(const OptionDecl& decl);

struct ParsedArgs {
    std::map<std::string, std::string, std::less<>> options;  // given options; "" for a flag
    std::vector<std::string> operands;
    bool help = false;

    bool Has(std::string_view name) const { return options.find(name) != options.end(); }
    // The option's value, or nullptr when it was not given.
    const std::string* Value(std::string_view name) const;
};

enum class OperandMode {
    Interleaved,  // options and operands in any order (a command's own arguments)
    StopAtFirst,  // options up to the first operand; it and everything after are operands
                  // (global options before a command name)
};

// Parses args against decls. Returns the usage error's text (e.g. "unknown option '--x'",
// "--yes given twice", "--folder needs a KEY") or nothing.
std::optional<std::string> ParseArgs(std::span<const OptionDecl> decls,
                                     const std::vector<std::string>& args, OperandMode mode,
                                     ParsedArgs& out);

// "[--folder KEY] [--yes]": the options as a synopsis shows them.
std::string OptionsSynopsis(std::span<const OptionDecl> decls);

// One aligned line per option ("  --folder KEY   the folder ..."), followed by a line of its
// values when it has choices; help last.
std::string OptionsHelp(std::span<const OptionDecl> decls);

// A command's synopsis: its options, then its operands ("[--yes] MSGID...").
std::string CommandSynopsis(std::span<const OptionDecl> decls, std::string_view operands);

// A command's whole help: "Usage: USAGE_PREFIX SYNOPSIS", the summary, the options.
std::string CommandHelp(std::string_view usagePrefix, std::span<const OptionDecl> decls,
                        std::string_view operands, std::string_view summary);

}  // namespace parvox::cli
