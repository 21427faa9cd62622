// parvox phone list, dump and backup on a damaged store: they stop with the reason.
#include "tests/mobile/damaged_store_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace parvox::test {
namespace {

// Looking for the loop must not depend on luck: both commands must exit with 1 and name the folder
// where the walk met one of its own parents, here 'Inbox\Family'.
TEST(PhoneCliDamaged, ListAndDumpOfALoopedStoreStopWithTheReason) {
    TempDir dir;
    const std::string path = dir.File("looped.smsstore");
    MakeLoopedStore(path);
    for (const char* command : {"list", "dump"}) {
        const CliResult r =
            RunCli({"--codepage", "UTF-8", "phone", "--store", path, command});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err,
                  "The phone's folders form a loop: 'Inbox\\Family' holds one of its own parent "
                  "folders.\n")
            << command;
        // Output printed before the loop is noticed is allowed, so only its size is bounded and
        // not its text.
        EXPECT_LT(r.out.size(), 100000u) << command;  // stopped, not printed forever
    }
}

// Messages that no walk reaches, and recipients that cannot be read, stop list, dump and backup
// with how many and why, as a loop does.
TEST(PhoneCliDamaged, MessagesLeftOutStopListDumpAndBackupWithHowManyAndWhy) {
    TempDir dir;
    struct Case {
        const char* name;
        // Runs on a store that already exists and holds three messages, and changes it in place
        // through the path.
        std::function<void(const std::string&)> damage;
        std::string fault;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"cut off",
         [](const std::string& p) {
             // The counts 19 and 5 come back in the fault text below, so the two must be changed
             // together. The three messages added to every store are in neither count.
             AddSelfParentFolder(p, 19);
             AddUnfiledMessages(p, 5);
         },
         "19 messages of the phone store lie in folders that none of the standard folders leads "
         "to (a folder that is its own parent, folders in a loop, or a folder whose parent is "
         "gone).\n5 messages of the phone store belong to a folder that is gone.",
         {"list", "dump", "backup"}},
        // list reads no recipients.
        {"recipients gone", [](const std::string& p) { RunSql(p, "DROP TABLE recipients"); },
         "The recipients of a message in 'Inbox' cannot be read from the phone store.",
         {"dump", "backup"}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".smsstore");
        MakeStore(path);
        // The recipients case needs a message whose recipients have to be read; its expected text
        // places that message in 'Inbox'.
        RunSql(path, InsertMessagesSql(3, StandardFolderIdSql("SMS", 2)));
        c.damage(path);
        for (const std::string& command : c.commands) {
            std::vector<std::string> args{"--codepage", "UTF-8", "phone", "--store", path, command};
            // Of the commands run here only backup takes a file operand.
            if (command == "backup") args.push_back(dir.File("b.bak"));
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.status, 1) << c.name << ' ' << command;
            // Backup puts its own failure line before the reason, while list and dump give the
            // reason alone. The parentheses make the choice cover just that first line.
            EXPECT_EQ(r.err, (command == "backup" ? "Error occurred. Backup Failed.\n" : "") +
                                 c.fault + "\n")
                << c.name << ' ' << command;
        }
        // A failed backup must leave no file behind. Both cases use the same b.bak, so a file left
        // by the first would fail the second as well.
        EXPECT_FALSE(std::filesystem::exists(dir.File("b.bak")));
    }
}

}  // namespace
}  // namespace parvox::test
