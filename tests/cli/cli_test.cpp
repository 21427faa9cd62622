/*
 * Runs whole command lines through RunCli and checks exit status, standard output and standard
 * error for what lies above the single commands: help, version, usage errors and the choice of
 * code page. The code page and PARVOX_CODEPAGE outlive a single run, so the tests that touch them
 * put them back for whichever test comes next. The help test walks the command tables themselves,
 * so a command added there is covered without a change here.
 */
#include "cli/commands.h"
#include "platform/codepage.h"
#include "tests/support/cli_runner.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::RunCli;

TEST(Cli, HelpListsCommands) {
    const auto r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("verify FILE"), std::string::npos);
    EXPECT_NE(r.out.find("dump FILE"), std::string::npos);
}

TEST(Cli, UsageErrorsExitTwo) {
    // Status 2 means the command line itself is wrong, while 1 means a command ran and failed. In
    // {"verify", "--", "a", "b"} the "--" only ends the options, which still leaves one operand
    // too many; "--db" is refused as a repeat although its two uses are written in different
    // forms.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--bogus", "verify", "x"},
        {"--codepage"},
        {"--codepage", "no-such-page", "verify", "x"},
        {"verify"},
        {"verify", "a", "b"},
        {"dump"},
        {"--db", "a", "--db=b", "verify", "x"},
        {"--db=", "verify", "x"},
        {"verify", "--bogus", "x"},
        {"verify", "--", "a", "b"},
        {"--codepage", "UTF-16", "verify", "x"},
        {"--codepage=ibm-037", "verify", "x"},
    };
    for (const auto& args : cases) {
        const auto r = RunCli(args);
        // The first case is an empty list, so args[0] may only be read after the check.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    SetCodePage("UTF-8");
}

// A code page that cannot carry the transfer file's ASCII syntax is refused in so many words,
// whether it comes from --codepage or from PARVOX_CODEPAGE, before any file is touched.
TEST(Cli, CodePagesThatAreNotAsciiCompatibleAreRefused) {
    const auto flag = RunCli({"--codepage", "UTF-16LE", "verify", "x.pvx"});
    EXPECT_EQ(flag.status, 2);
    EXPECT_EQ(flag.err,
              "parvox: code page 'UTF-16LE' is not ASCII-compatible; transfer files need one "
              "that keeps ASCII bytes as they are (e.g. UTF-8, windows-1252)\n"
              "Try 'parvox --help'.\n");
    // The last argument makes setenv replace a value already present in the environment the tests
    // were started from.
    setenv("PARVOX_CODEPAGE", "UTF-7", 1);
    const auto env = RunCli({"verify", "x.pvx"});
    EXPECT_EQ(env.status, 2);
    EXPECT_EQ(env.err.rfind("parvox: PARVOX_CODEPAGE: code page 'UTF-7' is not ASCII-compatible", 0),
              0u) << env.err;
    // --codepage overrides the environment.
    EXPECT_EQ(RunCli({"--codepage=windows-1252", "verify", "/no/such.pvx"}).status, 1);
    // Left set, UTF-7 would make later runs without --codepage end in status 2.
    unsetenv("PARVOX_CODEPAGE");
    SetCodePage("UTF-8");
}


// `parvox help COMMAND` shows what `parvox COMMAND --help` shows, for every command and phone
// command; `parvox help` alone is the main help.
TEST(Cli, HelpCommandShowsEachCommandsHelp) {
    const auto main = RunCli({"--help"});
    EXPECT_EQ(RunCli({"help"}).out, main.out);
    EXPECT_NE(main.out.find("\n  help [COMMAND]"), std::string::npos) << main.out;
    for (const cli::Command& c : cli::Commands()) {
        const auto asked = RunCli({"help", c.name});
        const auto flag = RunCli({c.name, "--help"});
        EXPECT_EQ(asked.status, 0) << c.name;
        EXPECT_EQ(asked.out, flag.out) << c.name;
        // rfind with position 0 can only match at the very start, so this is a prefix test.
        EXPECT_EQ(asked.out.rfind("Usage: parvox " + std::string(c.name), 0), 0u) << c.name;
    }
    for (const cli::Command* c : cli::PhoneCommands()) {
        const auto asked = RunCli({"help", "phone", c->name});
        EXPECT_EQ(asked.status, 0) << c->name;
        EXPECT_EQ(asked.out, RunCli({"phone", c->name, "--help"}).out) << c->name;
        EXPECT_EQ(asked.out.rfind("Usage: parvox phone " + std::string(c->name), 0), 0u);
    }
    // In order: an unknown command, an operand too many, an unknown phone command and an unknown
    // option. Each list has at least two words, which the refused[1] below relies on.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"help", "nosuch"}, {"help", "export", "x"},
          {"help", "phone", "nosuch"}, {"help", "--bogus"}}) {
        const auto r = RunCli(refused);
        EXPECT_EQ(r.status, 2) << refused[1];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try 'parvox --help'."), std::string::npos);
    }
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("parvox ", 0), 0u);
}

}  // namespace
}  // namespace parvox
