// parvox phone on a store path that cannot be used: every phone command names the path and the
// system's reason under "SMS Account Initialization Failed.", by the rule the PC commands use for
// their database.
#include "tests/support/cli_runner.h"
#include "tests/support/data_home.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parvox::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAccountFailed = "SMS Account Initialization Failed.\n";

// Each phone command, with --store PATH when `store` is given, else on the default store.
std::vector<std::vector<std::string>> PhoneCommands(const std::string& store,
                                                    const std::string& file) {
    std::vector<std::vector<std::string>> commands;
    for (std::vector<std::string> c : {std::vector<std::string>{"list"}, {"dump"}, {"seed"},
                                       {"backup", file}, {"restore", file}}) {
        c.insert(c.begin(), "phone");
        if (!store.empty()) c.insert(c.begin() + 1, {"--store", store});
        c.insert(c.begin(), {"--codepage", "UTF-8"});
        commands.push_back(std::move(c));
    }
    return commands;
}

// Every phone command fails with exit 1 and the expected text; false (with the difference on
// standard error) otherwise. Asserts nothing, so that it can run in a child process.
bool EveryCommandFailsWith(const std::string& store, const std::string& file,
                           const std::string& expected) {
    bool ok = true;
    for (const auto& args : PhoneCommands(store, file)) {
        const CliResult r = RunCli(args);
        if (r.status != 1 || r.err != expected) {
            const std::string& command = args[store.empty() ? 3 : 5];
            std::fprintf(stderr, "%s: status %d, said:\n%s", command.c_str(), r.status,
                         r.err.c_str());
            ok = false;
        }
    }
    return ok;
}

// Paths that cannot hold the store: the data folder is a file or a dangling link, or the
// store named is a folder, lies below a file, or is no phone store.
TEST(PhoneStoreLocation, AnUnusablePathIsNamedWithTheSystemsReason) {
    ScopedDataHome home;
    const TempDir& dir = home.Dir();
    const std::string defaultStore = home.DataFile("parvox/phone.smsstore");
    fs::create_directories(home.DataFile(""));
    WriteAll(dir.File("plain"), "x");
    WriteAll(dir.File("junk.smsstore"), "not a phone");
    fs::create_directory(dir.File("folder.smsstore"));
    struct Case {
        const char* name;
        std::function<void()> make;  // the damage to the default location, if any
        std::string store;           // --store, or empty for the default store
        std::string line;            // what follows "SMS Account Initialization Failed."
        std::string pcReason;        // what the PC says of its database there, if the same place
    };
    const Case cases[] = {
        {"data folder is a file", [&] { WriteAll(home.DataFile("parvox"), "x"); }, "",
         "Failed to open phone store file '" + defaultStore + "': Not a directory.",
         "Not a directory"},
        {"data folder is a dangling link",
         [&] { fs::create_symlink(dir.File("gone"), home.DataFile("parvox")); }, "",
         "Failed to open phone store file '" + defaultStore + "': No such file or directory.",
         "No such file or directory"},
        {"store is a folder", nullptr, dir.File("folder.smsstore"),
         "Failed to open phone store file '" + dir.File("folder.smsstore") + "': Is a directory.",
         ""},
        {"store below a file", nullptr, dir.File("plain/phone.smsstore"),
         "Failed to open phone store file '" + dir.File("plain/phone.smsstore") +
             "': Not a directory.",
         ""},
        {"no phone store", nullptr, dir.File("junk.smsstore"),
         "'" + dir.File("junk.smsstore") + "' is not a phone message store.", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(home.DataFile("parvox"));
        if (c.make) c.make();
        EXPECT_TRUE(EveryCommandFailsWith(c.store, dir.File("x.bak"),
                                          kAccountFailed + c.line + "\n"))
            << c.name;
        if (!c.pcReason.empty()) {
            const CliResult pc = RunCli({"tree"});
            EXPECT_EQ(pc.err, "Failed to open database file '" + home.DataFile("parvox/db.smsdb") +
                                  "': " + c.pcReason + ".\n")
                << c.name;
        }
    }
    // Nothing was made or changed on the way.
    EXPECT_FALSE(fs::exists(dir.File("gone")));
    EXPECT_TRUE(fs::is_empty(dir.File("folder.smsstore")));
    EXPECT_EQ(ReadAll(dir.File("plain")), "x");
    EXPECT_EQ(ReadAll(dir.File("junk.smsstore")), "not a phone");
    EXPECT_FALSE(fs::exists(dir.File("x.bak")));
}

// A data folder the user may not enter: mode 000, or another user's private folder. Checked
// as an unprivileged user, for whom permissions bind.
TEST(PhoneStoreLocation, AFolderTheUserMayNotEnterIsNamedWithPermissionDenied) {
    ScopedDataHome home;
    const TempDir& dir = home.Dir();
    fs::create_directories(home.DataFile("parvox"));
    // The way down to the data folder is open to everyone; the folder itself is not.
    for (const std::string& p : {dir.Path().string(), home.DataFile("")})
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_all);
    const std::string expected = std::string(kAccountFailed) + "Failed to open phone store file '" +
                                 home.DataFile("parvox/phone.smsstore") +
                                 "': Permission denied.\n";
    ::chmod(home.DataFile("parvox").c_str(), 0);
    EXPECT_TRUE(AsUnprivileged([&] {
        return EveryCommandFailsWith("", home.DataFile("x.bak"), expected);
    })) << "mode 000";
    if (::geteuid() == 0) {
        // Root's private folder is another owner's to the unprivileged user.
        ::chmod(home.DataFile("parvox").c_str(), 0700);
        EXPECT_TRUE(AsUnprivileged([&] {
            return EveryCommandFailsWith("", home.DataFile("x.bak"), expected);
        })) << "another owner";
    }
    ::chmod(home.DataFile("parvox").c_str(), 0700);
    EXPECT_TRUE(fs::is_empty(home.DataFile("parvox")));
}

}  // namespace
}  // namespace parvox::test
