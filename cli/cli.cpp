/*
 * Runs one invocation from the parsed global options to the exit status of a command. Run handles
 * the options before the command name, settles the database path and code page, and passes the
 * remaining words to Dispatch, which finds the command in the table, parses its own arguments and
 * calls it. RunHelp goes through Dispatch too. A usage error at any of these steps ends in
 * UsageError and its exit status.
 */
#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "parvox_version.h"
#include "platform/codepage.h"

#include <cstdlib>
#include <iostream>

namespace parvox::cli {
namespace {

const OptionDecl kGlobalOptions[] = {
    {"--codepage", "NAME",
     "code page of the texts in files and the database\n"
     "(default: $PARVOX_CODEPAGE, else the locale's, else UTF-8)"},
    {"--db", "PATH",
     "the PC message database (default: $PARVOX_DB, else db.smsdb in\n"
     "$XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/)"},
    {"--version", nullptr, "print the program's version and exit"},
};

// Widest head, plus one, that shares a line with its summary. A head of 10 characters gets 25
// spaces after the indent of 2, so the summary starts after 37 characters; a head of 34 or more
// puts it on the next line behind the same 37.
constexpr size_t kCommandColumn = 34;

void PrintHelp(std::ostream& out) {
    out << "Usage: parvox " << OptionsSynopsis(kGlobalOptions) << " COMMAND [ARGS...]\n\n"
        << kParvoxDescription << "\n\nGlobal options:\n"
        << OptionsHelp(kGlobalOptions) << "\nCommands:\n";
    for (const Command& c : Commands()) {
        const std::string head = std::string(c.name) + " " + CommandSynopsis(c.options, c.operands);
        out << "  " << head;
        if (head.size() < kCommandColumn)
            out << std::string(kCommandColumn - head.size() + 1, ' ');
        else
            out << "\n" << std::string(kCommandColumn + 3, ' ');
        out << c.summary << "\n";
    }
    out << "\nValues of the options that take a fixed set:\n";
    for (const Command& c : Commands())
        for (const OptionDecl& d : c.options)
            if (d.choices) out << "  " << c.name << " " << d.name << ": " << ChoicesText(d) << "\n";
    out << "\nOptions take their value as --name VALUE or --name=VALUE; '--' ends the options.\n"
           "'parvox COMMAND --help' and 'parvox help COMMAND' show a command's options.\n"
           "\nExit status: 0 success, 1 failure, 2 usage error.\n";
}

// The code page of --codepage, else of PARVOX_CODEPAGE when set: one that cannot carry the
// files is refused rather than passed over, so that no texts are stored in a code page the
// user did not ask for.
std::optional<int> ChooseCodePage(Context& ctx, const ParsedArgs& global) {
    // The option decides alone: when it is given, the environment variable is not even checked. An
    // empty optional tells Run to carry on.
    if (const std::string* name = global.Value("--codepage")) {
        if (!SetCodePage(*name)) return UsageError(ctx, CodePageRefusal(*name));
        return std::nullopt;
    }
    // A variable that is set but empty counts as unset. The name is only checked here, and an
    // empty refusal means it is acceptable.
    if (const char* env = std::getenv("PARVOX_CODEPAGE"); env && *env) {
        if (const std::string refusal = CodePageRefusal(env); !refusal.empty())
            return UsageError(ctx, "PARVOX_CODEPAGE: " + refusal);
    }
    return std::nullopt;
}

// Runs the command that operands[0] names with the rest of the operands.
int Dispatch(Context& ctx, const std::vector<std::string>& operands) {
    // The operands must not be empty; Run and RunHelp both make sure of that before calling.
    const std::string& name = operands[0];
    for (const Command& c : Commands()) {
        if (name != c.name) continue;
        const std::vector<std::string> rest(operands.begin() + 1, operands.end());
        ParsedArgs parsed;
        // A status from the parser ends the invocation before the command runs.
        if (auto status = ParseCommandArgs(ctx, name, c, rest, parsed)) return *status;
        return c.run(ctx, parsed);
    }
    return UsageError(ctx, "unknown command '" + name + "'");
}

}  // namespace

std::span<const OptionDecl> GlobalOptions() { return kGlobalOptions; }

int RunHelp(Context& ctx, const ParsedArgs& args) {
    const auto& names = args.operands;
    if (names.empty()) {
        PrintHelp(ctx.out);
        return kExitOk;
    }
    // Two names are accepted only as phone and a subcommand: "help phone NAME" passes, two other
    // names do not.
    if (names.size() > 2 || (names.size() == 2 && names[0] != "phone"))
        return UsageError(ctx, "help takes one COMMAND (or phone and one of its commands)");
    // The command's own --help, so that both ways show the same text.
    std::vector<std::string> asked = names;
    // Added last, so "help phone NAME" is dispatched as "phone NAME --help".
    asked.push_back("--help");
    return Dispatch(ctx, asked);
}

int UsageError(Context& ctx, const std::string& message) {
    // The message quotes the user's own arguments, escaped as every text on the terminal is.
    ctx.err << "parvox: " << EscapeMessage(message) << "\nTry 'parvox --help'.\n";
    return kExitUsage;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in, bool errIsTerminal) {
    Context ctx{out, err, in, {}, errIsTerminal};
    ParsedArgs global;
    // Parsing has to stop at the command name: the options after it belong to the command, and
    // Dispatch parses them against that command's declarations.
    if (auto error = ParseArgs(kGlobalOptions, args, OperandMode::StopAtFirst, global))
        return UsageError(ctx, *error);
    // Help and version are answered before the database path and code page are looked at, so a bad
    // PARVOX_CODEPAGE does not block them.
    if (global.help) {
        PrintHelp(out);
        return kExitOk;
    }
    if (global.Has("--version")) {
        out << "parvox " << kParvoxVersion << "\n";
        return kExitOk;
    }
    if (const std::string* db = global.Value("--db")) {
        // An empty dbPath means the default location, so "--db=" would otherwise quietly work on
        // the default database.
        if (db->empty()) return UsageError(ctx, "--db needs a PATH");
        ctx.dbPath = *db;
    }
    if (global.operands.empty()) return UsageError(ctx, "no command given");
    // Must come before Dispatch, so that a refused code page stops the command before it touches
    // any texts.
    if (auto status = ChooseCodePage(ctx, global)) return *status;

    return Dispatch(ctx, global.operands);
}

}  // namespace parvox::cli
