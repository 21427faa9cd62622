/*
 * Runs the phone commands inside the test process and compares exit status, standard output and
 * standard error with exact text. Phone adds the store option and passes the arguments to Parvox,
 * which adds the code page and calls cli::Run on string streams. Commands in a test share nothing
 * but the files in its temporary folder, so a test seeds a store first and then lists, dumps,
 * backs up or restores it by name. Two stores are compared through their dumps, directly where
 * order matters and as sorted lines where it does not.
 */
#include "cli/cli.h"
#include "cli/progress_bar.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace parvox::test {
namespace {

// The two streams are kept apart so that a test can tell a command's results from its messages. In
// these tests status 0 is success, 1 a failed command and 2 a usage error.
struct Result {
    int status;
    std::string out, err;
};

// The arguments are taken by value, so adding the code page leaves the caller's list as it was:
// {"phone"} runs as --codepage UTF-8 phone. Standard input is empty, and `terminal` is false
// unless a test wants the progress bar.
Result Parvox(std::vector<std::string> args, bool terminal = false) {
    std::ostringstream out, err;
    std::istringstream in;
    args.insert(args.begin(), {"--codepage", "UTF-8"});
    const int status = cli::Run(args, out, err, in, terminal);
    return {status, out.str(), err.str()};
}

// Sorting drops the order but keeps repeated lines, so two equal results hold the same lines the
// same number of times.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and can use
// names such as p.smsstore again.
class PhoneCliTest : public ::testing::Test {
protected:
    // `store` is a file name inside dir_, not a path. {"list"} on a.smsstore becomes phone
    // --store, the full path of a.smsstore, then list.
    Result Phone(const std::string& store, std::vector<std::string> args) {
        args.insert(args.begin(), {"phone", "--store", dir_.File(store)});
        return Parvox(std::move(args));
    }
    TempDir dir_;
};

// Stores a and b share count and seed and must dump alike; c differs from them only in its seed
// and must dump differently, which shows that the seed is really used.
TEST_F(PhoneCliTest, SeedIsDeterministicAndListCountsEveryFolderInBackupOrder) {
    ASSERT_EQ(Phone("a.smsstore", {"seed", "--messages", "120", "--seed", "5"}).status, 0);
    ASSERT_EQ(Phone("b.smsstore", {"seed", "--messages", "120", "--seed", "5"}).status, 0);
    ASSERT_EQ(Phone("c.smsstore", {"seed", "--messages", "120", "--seed", "6"}).status, 0);
    const Result a = Phone("a.smsstore", {"dump"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, Phone("b.smsstore", {"dump"}).out);
    EXPECT_NE(a.out, Phone("c.smsstore", {"dump"}).out);

    const Result list = Phone("a.smsstore", {"list"});
    ASSERT_EQ(list.status, 0);
    std::istringstream lines(list.out);
    std::vector<std::string> paths;
    int total = 0;
    for (std::string line; std::getline(lines, line);) {
        // Each line is a folder path, a tab and a count: "Inbox\t12" gives the path "Inbox" and
        // adds 12 to the total.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        paths.push_back(line.substr(0, tab));
        total += std::stoi(line.substr(tab + 1));
    }
    EXPECT_EQ(total, 120);
    // Five standard folders and at least one subfolder; the indexed checks below rely on this.
    ASSERT_GE(paths.size(), 6u);
    EXPECT_EQ(paths.front(), "Draft");
    EXPECT_EQ(paths[1], "Inbox");
    EXPECT_EQ(paths.back(), "Wastebox");
    // Subfolders follow their parent directly.
    const auto family = std::find(paths.begin(), paths.end(), "Inbox\\Family");
    ASSERT_NE(family, paths.end());
    // The search stops at `family` and returns it when "Outbox" is not found before it, so the
    // subfolder comes ahead of the next standard folder. It needs the check above that `family`
    // was found.
    EXPECT_TRUE(std::find(paths.begin(), family, "Outbox") == family);
    // Listing a store name not used before succeeds and shows the five standard folders, all
    // empty.
    EXPECT_EQ(Phone("new.smsstore", {"list"}).out,
              "Draft\t0\nInbox\t0\nOutbox\t0\nSentedbox\t0\nWastebox\t0\n");
}

// The messages go from phone store to backup file, into the PC database, out to an export file and
// into a second phone store. Any loss on the way shows as a difference between the two dumps.
TEST_F(PhoneCliTest, PhoneBackupImportsOnThePcAndThePcExportRestoresToTheSameMessages) {
    ASSERT_EQ(Phone("phone.smsstore", {"seed", "--messages", "150", "--seed", "3"}).status, 0);
    const std::string bak = dir_.File("phone.bak"), pvx = dir_.File("pc.pvx");
    const std::string db = dir_.File("db.smsdb");
    EXPECT_EQ(Phone("phone.smsstore", {"backup", bak}).out, "Backup Succeeded.\n");
    const Result imported = Parvox({"--db", db, "import", bak});
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(Parvox({"--db", db, "export", pvx}).status, 0);
    // This store is new, so its dump holds nothing but what the restore put there.
    EXPECT_EQ(Phone("empty.smsstore", {"restore", pvx}).out, "Restore Succeeded.\n");
    // The PC writes newest first; the messages are the same, texts, times, flags, sizes,
    // senders, recipients and folders included.
    EXPECT_EQ(SortedLines(Phone("empty.smsstore", {"dump"}).out),
              SortedLines(Phone("phone.smsstore", {"dump"}).out));
    EXPECT_EQ(Phone("empty.smsstore", {"list"}).status, 0);
}

TEST_F(PhoneCliTest, BackupWritesAListingForTxtAndReportsFailures) {
    ASSERT_EQ(Phone("p.smsstore", {"seed", "--messages", "5"}).status, 0);
    EXPECT_EQ(Phone("p.smsstore", {"backup", dir_.File("list.txt")}).status, 0);
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the listing starts with "Sender:".
    EXPECT_EQ(ReadAll(dir_.File("list.txt")).rfind("Sender:", 0), 0u);
    const Result missing = Phone("p.smsstore", {"backup", dir_.File("no/dir/x.bak")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Cannot create file '" + dir_.File("no/dir/x.bak") +
                               "': No such file or directory.\n");
}

TEST_F(PhoneCliTest, RestoreReportsValidationAndRecordFailures) {
    TransferBytes bad;
    bad.Record("IPM.SMStext", "Inbox", 0, 0, 1, 1, 0, 0, "", "no sender", "x\n");
    WriteAll(dir_.File("bad.bak"), bad.File(1));
    // The same record under a bad digest gives the validation error and not the sender error, so
    // the digest has to be checked before any record is parsed.
    WriteAll(dir_.File("foreign.bak"), bad.FileWithBadDigest(1));
    const Result record = Phone("p.smsstore", {"restore", dir_.File("bad.bak")});
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.err, "No.1, Parse sender info error!\n");
    const Result foreign = Phone("p.smsstore", {"restore", dir_.File("foreign.bak")});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(foreign.err, "File Validation Failed.\n");
}

TEST_F(PhoneCliTest, AStoreThatCannotBeOpenedOrHasNoSmsStoreFailsInitialization) {
    WriteAll(dir_.File("junk.smsstore"), "not a phone");
    // x.bak is never made, yet restore must report the store and not the missing file: the store
    // is opened first.
    for (const char* command : {"list", "dump", "seed", "backup", "restore"}) {
        std::vector<std::string> args{command};
        if (std::string(command) == "backup" || std::string(command) == "restore")
            args.push_back(dir_.File("x.bak"));
        const Result r = Phone("junk.smsstore", args);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, "SMS Account Initialization Failed.\n'" + dir_.File("junk.smsstore") +
                             "' is not a phone message store.\n")
            << command;
    }
    // Even seed and restore, which write to a store, must leave a file that is no store untouched.
    EXPECT_EQ(ReadAll(dir_.File("junk.smsstore")), "not a phone");
}

TEST_F(PhoneCliTest, UsageErrors) {
    // Covers missing, unknown, extra and repeated arguments. An option counts as repeated even
    // when its two uses have different forms, as in --messages 1 --messages=2, and an empty
    // --store= is refused.
    const std::vector<std::vector<std::string>> cases = {
        {"phone"}, {"phone", "--store"}, {"phone", "--store", dir_.File("p.smsstore"), "fly"},
        {"phone", "--store", dir_.File("p.smsstore"), "backup"},
        {"phone", "--store", dir_.File("p.smsstore"), "seed", "--messages", "x"},
        {"phone", "--store", dir_.File("p.smsstore"), "list", "extra"},
        {"phone", "--store", dir_.File("p.smsstore"), "--store", dir_.File("q.smsstore"), "list"},
        {"phone", "--store=", "list"},
        {"phone", "--store", dir_.File("p.smsstore"), "seed", "--messages", "1", "--messages=2"},
        {"phone", "--store", dir_.File("p.smsstore"), "seed", "--count", "1"},
        {"phone", "--store", dir_.File("p.smsstore"), "list", "--all"}};
    for (const auto& args : cases) EXPECT_EQ(Parvox(args).status, 2) << args.back();
    // A usage error is found before the store is opened: no store file is made for it.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("q.smsstore")));
}

// On a terminal, backup and restore draw a bar on standard error while the task runs on its
// worker, and erase it before the result line.
TEST_F(PhoneCliTest, ProgressBarOnlyOnATerminal) {
    ASSERT_EQ(Phone("p.smsstore", {"seed", "--messages", "300"}).status, 0);
    const std::string store = dir_.File("p.smsstore"), bak = dir_.File("p.bak");
    struct Case {
        std::vector<std::string> args;
        std::string label, success;
    };
    // The order matters: the first case writes the backup file that the second restores into
    // q.smsstore.
    const Case cases[] = {
        {{"phone", "--store", store, "backup", bak}, "Backing up", "Backup Succeeded.\n"},
        {{"phone", "--store", dir_.File("q.smsstore"), "restore", bak}, "Restoring",
         "Restore Succeeded.\n"},
    };
    for (const Case& c : cases) {
        const Result r = Parvox(c.args, true);
        EXPECT_EQ(r.status, 0) << c.label;
        EXPECT_EQ(r.out, c.success);
        // The first thing drawn must be the bar at 0, and the full bar must turn up later in the
        // same text.
        EXPECT_EQ(r.err.rfind("\r" + cli::ProgressBarText(c.label, 0), 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\r" + cli::ProgressBarText(c.label, 1)), std::string::npos);
        // Erasing means going back to the line start, writing as many spaces as the full bar is
        // long and going back again. A bar of 30 characters takes 32: two returns and 30 spaces.
        const std::string erased =
            "\r" + std::string(cli::ProgressBarText(c.label, 1).size(), ' ') + "\r";
        EXPECT_EQ(r.err.substr(r.err.size() - erased.size()), erased);
    }
    EXPECT_EQ(Phone("q.smsstore", {"dump"}).out, Phone("p.smsstore", {"dump"}).out);
    // A failure's text still reaches standard error whole, after the bar is gone.
    const Result missing = Parvox({"phone", "--store", store, "restore", dir_.File("none.bak")}, true);
    EXPECT_EQ(missing.status, 1);
    const std::string want = "Cannot open file '" + dir_.File("none.bak") + "': No such file or directory.\n";
    // Only the end is compared, because bar drawing may come before the message.
    EXPECT_EQ(missing.err.substr(missing.err.size() - want.size()), want);
}

// The stores differ in the form of the options and in their order, and neither may change the
// result.
TEST_F(PhoneCliTest, OptionsTakeBothForms) {
    ASSERT_EQ(Phone("a.smsstore", {"seed", "--messages=7", "--seed=4"}).status, 0);
    ASSERT_EQ(Phone("b.smsstore", {"seed", "--seed", "4", "--messages", "7"}).status, 0);
    const Result a = Parvox({"phone", "--store=" + dir_.File("a.smsstore"), "dump"});
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, Phone("b.smsstore", {"dump"}).out);
    // Dump prints one line per message, so seven line ends show that the count was obeyed, which
    // two equal dumps alone would not.
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 7);
}

}  // namespace
}  // namespace parvox::test
