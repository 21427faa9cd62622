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
    setenv("PARVOX_CODEPAGE", "UTF-7", 1);
    const auto env = RunCli({"verify", "x.pvx"});
    EXPECT_EQ(env.status, 2);
    EXPECT_EQ(env.err.rfind("parvox: PARVOX_CODEPAGE: code page 'UTF-7' is not ASCII-compatible", 0),
              0u) << env.err;
    // --codepage overrides the environment.
    EXPECT_EQ(RunCli({"--codepage=windows-1252", "verify", "/no/such.pvx"}).status, 1);
    unsetenv("PARVOX_CODEPAGE");
    SetCodePage("UTF-8");
}

}  // namespace
}  // namespace parvox
