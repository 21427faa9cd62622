/*
 * Runs the phone commands from a table. RunPhone matches the first operand against kPhoneCommands,
 * parses the remaining ones with that entry's own options, opens the emulated phone and passes it
 * to the entry's function. The command list and the help text are built from the same table, so a
 * new entry shows up in all three.
 */
#include "cli/cmd_phone.h"

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "mobile/store/store_location.h"
#include "mobile/store/phone_task.h"

#include <algorithm>
#include <ostream>

namespace parvox::cli {

namespace phone {

std::string DefaultStorePath() { return DefaultPhoneStorePath(); }

int AccountFailed(Context& ctx, const CSmsStore& store) {
    // It names the store file, as --store gave it.
    ctx.err << EscapeMessage(AccountFailedText(store)) << "\n";
    return kExitFailure;
}

}  // namespace phone

namespace {

struct PhoneCommand {
    Command command;  // name, operands, summary and options; its run is unused
    int (*run)(Context&, mapi::EmulatedPhone&, const ParsedArgs&);
};

const OptionDecl kSeedOptions[] = {
    {"--messages", "N", "how many messages to add (default 200)"},
    {"--seed", "S", "the seed of the generator: the same S gives the same messages (default 1)"},
};

const PhoneCommand kPhoneCommands[] = {
    {{"seed", "", "add N realistic messages", kSeedOptions, nullptr}, phone::RunSeed},
    {{"backup", "FILE", "back up every folder; a text listing for *.txt", {}, nullptr},
     phone::RunBackupPhone},
    {{"restore", "FILE", "restore a transfer file", {}, nullptr}, phone::RunRestorePhone},
    {{"list", "", "each folder's path and message count", {}, nullptr}, phone::RunList},
    {{"dump", "", "every message as one JSON object per line", {}, nullptr},
     phone::RunDumpPhone},
};

constexpr size_t kPhoneCommandColumn = 32;

}  // namespace

std::vector<const Command*> PhoneCommands() {
    std::vector<const Command*> commands;
    // The pointers lead into a static table, so they stay valid for the whole run.
    for (const PhoneCommand& p : kPhoneCommands) commands.push_back(&p.command);
    return commands;
}

std::string PhoneCommandsHelp() {
    std::string text =
        "Works on an emulated phone message store kept in a file; a missing file becomes\n"
        "an empty phone with the five standard folders.\n\nCommands:\n";
    for (const PhoneCommand& p : kPhoneCommands) {
        const Command& c = p.command;
        std::string head = std::string(c.name) + " " + CommandSynopsis(c.options, c.operands);
        // Pads to the summary column but leaves at least one space: a head of 12 characters grows
        // to 32, one of 35 to 36.
        head.resize(std::max(head.size() + 1, kPhoneCommandColumn), ' ');
        text += "  " + head + c.summary + "\n";
    }
    return text;
}

int RunPhone(Context& ctx, const ParsedArgs& args) {
    std::string storePath;
    if (const std::string* store = args.Value("--store")) {
        // An empty path has to be refused here, because an empty storePath means further down that
        // --store was not given.
        if (store->empty()) return UsageError(ctx, "--store needs a PATH");
        storePath = *store;
    }
    if (args.operands.empty()) return UsageError(ctx, "phone needs a COMMAND");
    const std::string& name = args.operands[0];
    for (const PhoneCommand& c : kPhoneCommands) {
        if (name != c.command.name) continue;
        const std::vector<std::string> rest(args.operands.begin() + 1, args.operands.end());
        ParsedArgs parsed;
        // A value means that the run ends here with that exit code; only an empty result leaves
        // parsed ready for use.
        if (auto status = ParseCommandArgs(ctx, "phone " + name, c.command, rest, parsed))
            return *status;
        // Looked up this late because finding the default place may create a folder, which an
        // unknown command or a given --store should not cause.
        if (storePath.empty()) storePath = phone::DefaultStorePath();
        std::unique_ptr<mapi::EmulatedPhone> device = mapi::EmulatedPhone::OpenFile(storePath);
        return c.run(ctx, *device, parsed);
    }
    return UsageError(ctx, "unknown phone command '" + name + "'");
}

}  // namespace parvox::cli
