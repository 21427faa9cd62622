/*
 * Checks the option parser and the help text made from the same OptionDecl tables. The first two
 * tests call ParseArgs and the synopsis functions directly on small tables, where every rule can
 * be seen alone; the last one goes through RunCli to show that real commands answer with help
 * built this way. ParseArgs hands back an optional error and fills a ParsedArgs, whose contents
 * are compared only when there was no error.
 */
#include "cli/options.h"
#include "tests/support/cli_runner.h"

#include <gtest/gtest.h>

namespace parvox::cli {
namespace {

// A null value name marks a switch without a value. Otherwise the name is the placeholder in the
// synopsis and also appears in the error, as in "--folder needs a KEY".
const OptionDecl kDecls[] = {
    {"--folder", "KEY", "the folder"},
    {"--yes", nullptr, "do not ask"},
};

struct Case {
    std::vector<std::string> args;
    OperandMode mode;
    std::string error;  // empty: parses
    // A switch that was given is stored with an empty value, so presence is told by the key and
    // not by the value: "--yes" and "--folder=" both store "".
    std::map<std::string, std::string, std::less<>> options;
    std::vector<std::string> operands;
    bool help = false;
};

TEST(OptionParser, BothValueFormsRepeatsUnknownsAndOperands) {
    const auto I = OperandMode::Interleaved;
    const auto S = OperandMode::StopAtFirst;
    // Only the first '=' splits name from value, so "--folder=a=b" yields "a=b". A single dash
    // does not make an option except in -h, which keeps "-5" usable as an operand. StopAtFirst
    // leaves all words after "cmd" unread, even the undeclared "--bogus", so that a subcommand can
    // parse them with its own table; an unknown option before "cmd" is still an error.
    const Case cases[] = {
        {{"--folder", "Inbox"}, I, "", {{"--folder", "Inbox"}}, {}},
        {{"--folder=Inbox"}, I, "", {{"--folder", "Inbox"}}, {}},
        {{"--folder=a=b"}, I, "", {{"--folder", "a=b"}}, {}},
        {{"--folder="}, I, "", {{"--folder", ""}}, {}},
        {{"--folder", "--yes"}, I, "", {{"--folder", "--yes"}}, {}},  // a value is taken whole
        {{"1", "--yes", "2"}, I, "", {{"--yes", ""}}, {"1", "2"}},
        {{"-", "-5", "-x"}, I, "", {}, {"-", "-5", "-x"}},
        {{"--", "--yes", "-h"}, I, "", {}, {"--yes", "-h"}},
        {{"-h"}, I, "", {}, {}, true},
        {{"a", "--help"}, I, "", {}, {"a"}, true},
        {{"--yes", "cmd", "--yes", "--bogus"}, S, "", {{"--yes", ""}}, {"cmd", "--yes", "--bogus"}},
        {{"--yes", "--yes"}, I, "--yes given twice", {}, {}},
        {{"--folder", "a", "--folder=b"}, I, "--folder given twice", {}, {}},
        {{"--bogus"}, I, "unknown option '--bogus'", {}, {}},
        {{"--bogus=1"}, I, "unknown option '--bogus'", {}, {}},
        {{"x", "--bogus"}, I, "unknown option '--bogus'", {}, {}},
        {{"--yes=1"}, I, "--yes takes no value", {}, {}},
        {{"--folder"}, I, "--folder needs a KEY", {}, {}},
        {{"--bogus", "cmd"}, S, "unknown option '--bogus'", {}, {}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        ParsedArgs parsed;
        const auto error = ParseArgs(kDecls, c.args, c.mode, parsed);
        // No error becomes the empty string, which is how a Case says that its arguments parse.
        EXPECT_EQ(error.value_or(""), c.error) << name;
        if (error) continue;
        EXPECT_EQ(parsed.options, c.options) << name;
        EXPECT_EQ(parsed.operands, c.operands) << name;
        EXPECT_EQ(parsed.help, c.help) << name;
    }
}

TEST(OptionParser, HelpComesFromTheDeclarations) {
    EXPECT_EQ(OptionsSynopsis(kDecls), "[--folder KEY] [--yes]");
    EXPECT_EQ(CommandSynopsis(kDecls, "MSGID..."), "[--folder KEY] [--yes] MSGID...");
    EXPECT_EQ(CommandSynopsis({}, "FILE"), "FILE");
    // The descriptions line up two spaces after the longest label. Here that is "--folder KEY"
    // with 12 characters, so "--yes" is followed by 9 spaces and "-h, --help" by 4.
    EXPECT_EQ(CommandHelp("parvox x", kDecls, "FILE", "does x"),
              "Usage: parvox x [--folder KEY] [--yes] FILE\n\ndoes x\n\nOptions:\n"
              "  --folder KEY  the folder\n"
              "  --yes         do not ask\n"
              "  -h, --help    show this help\n");
    // The built-in "-h, --help" counts for the width too: its 10 characters beat the 5 of "--a N",
    // so texts start after 2 + 10 + 2 = 14 columns, and the second line of a description is
    // indented by the same 14.
    const OptionDecl twoLines[] = {{"--a", "N", "first\nsecond"}};
    EXPECT_EQ(OptionsHelp(twoLines),
              "  --a N       first\n"
              "              second\n"
              "  -h, --help  show this help\n");
}

// Every command answers --help with its own usage line, made from its declarations.
TEST(OptionParser, EachCommandHasItsHelp) {
    struct HelpCase {
        std::vector<std::string> args;
        std::string usage;
    };
    const HelpCase cases[] = {
        {{"verify", "--help"}, "Usage: parvox verify FILE\n"},
        {{"page", "-h"}, "Usage: parvox page [--folder FOLDER] [--contact ADDRESS] [--page N]\n"},
        {{"delete", "--help"}, "Usage: parvox delete [--yes] MSGID...\n"},
        {{"delete-all", "--help"}, "Usage: parvox delete-all [--yes]\n"},
        {{"phone", "--help"}, "Usage: parvox phone [--store PATH] COMMAND ...\n"},
        {{"phone", "seed", "--help"}, "Usage: parvox phone seed [--messages N] [--seed S]\n"},
    };
    for (const HelpCase& c : cases) {
        const auto r = test::RunCli(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        // Only the first line is compared, so the description below it can be reworded freely.
        EXPECT_EQ(r.out.substr(0, c.usage.size()), c.usage);
        EXPECT_NE(r.out.find("-h, --help"), std::string::npos);
    }
    // The lists of commands carry the synopses as well, so a changed declaration shows up there
    // and in the command's own help.
    EXPECT_NE(test::RunCli({"phone", "--help"}).out.find("  seed [--messages N] [--seed S]"),
              std::string::npos);
    EXPECT_NE(test::RunCli({"--help"}).out.find("page [--folder FOLDER] [--contact ADDRESS]"),
              std::string::npos);
}

}  // namespace
}  // namespace parvox::cli
