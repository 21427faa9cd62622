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
    };
    for (const auto& args : cases) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    SetCodePage("UTF-8");
}

}  // namespace
}  // namespace parvox
