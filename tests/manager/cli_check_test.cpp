// `parvox check [--repair]`, and the cheap check every other database command runs when it opens
// the file, after another program wrote past the triggers (its own connection, without
// recursive_triggers).
#include "cli/cli.h"
#include "cli/command_docs.h"
#include "manager/database/drift.h"
#include "manager/database/side_check.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// Message 3 of the three deleted ones gets a new text past the triggers.
constexpr const char* kReplaceInPlace =
    "INSERT OR REPLACE INTO SMSMsg(MsgID, SendAddress, Sender, Subject, Folder, DTime) SELECT "
    "MsgID, SendAddress, Sender, 'durian', Folder, DTime FROM SMSMsg WHERE MsgID = 3";

class CheckCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
        db = dir.File("db.smsdb");
        TransferBytes b;
        AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "apple pie");
        AddMessage(b, "Sentedbox", kMay1 + 60, "\"Ann\" <+1> 1", "\"Me\" <+900>", "banana");
        for (const char* text : {"cherry one", "cherry two", "cherry three"})
            AddMessage(b, "Wastebox", kMay1 + 120, "\"Me\" <+900> 1", "\"Bo\" <+2>", text);
        const std::string file = dir.File("in.pvx");
        test::WriteAll(file, b.File(5));
        ASSERT_EQ(Run({"import", file}), 0) << err;
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", db});
        std::ostringstream o, e;
        std::istringstream in;
        const int status = cli::Run(args, o, e, in);
        out = o.str();
        err = e.str();
        return status;
    }
    void Elsewhere(const std::string& sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
        const int rc = sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_EQ(rc, SQLITE_OK) << sql;
    }
    std::string Bytes() const {
        std::ifstream in(db, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    test::TempDir dir;
    std::string db, out, err;
};

// What the check says of message 3's new text: Deleted Items counts it twice, Bo is counted
// once more than rows name him, and its old words are still in the index.
const std::string kDiffered =
    "Folder counts: Wastebox 4 in the tallies, 3 messages\n"
    "Folder counts by month: Wastebox 2009-05 4 in the tallies, 3 messages\n"
    "Folder counts by day: Wastebox 2009-05-01 4 in the tallies, 3 messages\n"
    "Search people: Bo <+2> 4 in the index, 3 rows naming them\n"
    "Search index: 6 entries in the index, 5 from the messages\n"
    "Search index: message 3: other words in the index than from the messages\n";

TEST_F(CheckCommand, SaysWhatDifferedAndRepairsOnlyWhenAsked) {
    ASSERT_EQ(Run({"check"}), 0) << err;
    EXPECT_EQ(out, std::string(kCheckMatchesText) + "\n");
    EXPECT_EQ(err, "");

    Elsewhere(kReplaceInPlace);
    const std::string before = Bytes();
    for (int i = 0; i < 2; ++i) {  // the check changes nothing: the second says the same
        EXPECT_EQ(Run({"check"}), 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, kDiffered + kCheckRepairHintText + "\n");
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_EQ(Run({"check", "--repair"}), 0) << err;
    EXPECT_EQ(out, kDiffered + kCheckRepairedText + "\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(Run({"check"}), 0);
    EXPECT_EQ(out, std::string(kCheckMatchesText) + "\n");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_NE(out.find("  Deleted Items(3)\n"), std::string::npos) << out;
}

// Every other database command runs the cheap check when it opens the file: what drifted is
// rebuilt before the command reads it, and standard error says so once.
TEST_F(CheckCommand, OtherCommandsRepairAtOpenAndSaySoOnStandardError) {
    Elsewhere(kReplaceInPlace);
    ASSERT_EQ(Run({"tree"}), 0) << err;
    EXPECT_EQ(out,
              "Folders\n  Drafts(0)\n  Inbox(1)\n  Outbox(0)\n  Sent Items(1)\n"
              "  Deleted Items(3)\nContacts\n  +1(Ann)\n  +2(Bo)\n");
    EXPECT_EQ(err,
              "Rebuilt from the messages what another program's changes left behind (Folder "
              "counts: Wastebox 4 in the tallies, 3 messages; Search index: 6 entries, 5 "
              "messages).\n");
    ASSERT_EQ(Run({"search", "one"}), 0);
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("Found: 0"), std::string::npos) << out;
    ASSERT_EQ(Run({"check"}), 0);
    EXPECT_EQ(out, std::string(kCheckMatchesText) + "\n");
}

// A file the user cannot write: every command tells what is off and goes on with the file as it
// is; check --repair compares on a copy and says that nothing was repaired.
TEST_F(CheckCommand, AFileThatCannotBeWrittenIsToldAndLeftAsItIs) {
    Elsewhere(kReplaceInPlace);
    const std::string before = Bytes();
    ::chmod(db.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0755);
    const bool passed = test::AsUnprivileged([&] {
        bool ok = Run({"tree"}) == 0 && out.find("  Deleted Items(4)\n") != std::string::npos &&
                  err == "'" + db + "' disagrees with its messages and cannot be written, so it "
                         "was not repaired (Folder counts: Wastebox 4 in the tallies, 3 "
                         "messages; Search index: 6 entries, 5 messages): counts, conversations "
                         "and search results may be wrong until a program that can write the "
                         "file opens it.\n";
        ok = ok && Run({"check", "--repair"}) == 1 && out.empty() &&
             err == kDiffered + "'" + db + "' cannot be written: nothing was repaired.\n";
        if (!ok) std::fprintf(stderr, "out: %s\nerr: %s\n", out.c_str(), err.c_str());
        return ok;
    });
    EXPECT_TRUE(passed);
    ::chmod(db.c_str(), 0644);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(CheckCommand, TakesNoOperandsAndIsInTheHelpManualAndCompletion) {
    EXPECT_EQ(Run({"check", "extra"}), 2);
    EXPECT_EQ(Run({"check", "--repair=yes"}), 2);
    ASSERT_EQ(Run({"check", "--help"}), 0);
    EXPECT_NE(out.find("Usage: parvox check [--repair]"), std::string::npos) << out;
    EXPECT_NE(out.find("--repair"), std::string::npos);
    EXPECT_NE(cli::ManualPage().find(".SS \"check [\\-\\-repair]"), std::string::npos);
    EXPECT_NE(cli::BashCompletion().find("--help --repair"), std::string::npos);
}

}  // namespace
}  // namespace parvox
