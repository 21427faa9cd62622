// Another program that writes past the triggers: a second connection of its own, without
// recursive_triggers, replacing rows (INSERT OR REPLACE, UPDATE OR REPLACE) or renumbering them
// as "rowid". The cheap check finds what changed a count, the open repairs it, and the full
// comparison finds everything, says per side table what differed, and repairs on request;
// a file that cannot be written is never written.
#include "manager/database/drift.h"
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/database/search.h"
#include "manager/database/side_check.h"
#include "manager/database/strings.h"
#include "manager/database/tree.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// Six messages, keys 1 to 6: a conversation with Ann (Inbox 1, Sent Items 2), three deleted
// messages from Bo (3 to 5) and a draft.
std::string SixMessages() {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "apple pie");
    AddMessage(b, "Sentedbox", kMay1 + 60, "\"Ann\" <+1> 1", "\"Me\" <+900>", "banana split");
    AddMessage(b, "Wastebox", kMay1 + 120, "\"Me\" <+900> 1", "\"Bo\" <+2>", "cherry one");
    AddMessage(b, "Wastebox", kMay1 + 180, "\"Me\" <+900> 1", "\"Bo\" <+2>", "cherry two");
    AddMessage(b, "Wastebox", kMay1 + 240, "\"Me\" <+900> 1", "\"Bo\" <+2>", "cherry three");
    AddMessage(b, "Draft", kMay1 + 300, "\"Bo\" <+2> 1", "\"Me\" <+900>", "later");
    return b.File(6);
}

class Drifted : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        path = dir.File("db.smsdb");
        ASSERT_FALSE(ImportTransferFile(db(), WriteFile("six.pvx", SixMessages())).error);
        doc.reset();
        pristine = Bytes();
        doc = std::make_unique<CZorbelDoc>(path);
    }
    // The file with the six messages as imported, keys 1 to 6.
    void Fresh() {
        doc.reset();
        test::WriteAll(path, pristine);
        doc = std::make_unique<CZorbelDoc>(path);
    }
    // What another program does: its own connection, as SQLite opens it (recursive_triggers off).
    void Elsewhere(const std::string& sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(other, sql.c_str(), nullptr, nullptr, &error);
        const std::string text = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(other);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
    }
    void Reopen() {
        doc.reset();
        doc = std::make_unique<CZorbelDoc>(path);
    }
    // Opened as the window and `parvox` open it: the check and the repair left to them.
    void ReopenWithoutRepair() {
        doc.reset();
        doc = std::make_unique<CZorbelDoc>(path, false);
    }
    int32_t Found(const std::string& words) {
        int32_t n = -1;
        EXPECT_EQ(CountSearch(db(), SearchRequest{words, {}}, n), 0) << db().lastError;
        return n;
    }
    std::vector<std::string> Check(bool repair = false) {
        const SideCheckResult r = CheckSideTables(db(), repair);
        EXPECT_FALSE(r.failure) << r.failure->text;
        EXPECT_EQ(r.repaired, repair && !r.differences.empty());
        return DifferenceLines(r);
    }
    std::string Bytes() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string path;
    std::string pristine;
};

// The old text stays in the index under the key the new row takes: the message is still found
// by words it no longer holds, and Deleted Items counts one message twice.
constexpr const char* kReplaceInPlace =
    "INSERT OR REPLACE INTO SMSMsg(MsgID, SendAddress, Sender, Subject, Folder, DTime) SELECT "
    "MsgID, SendAddress, Sender, 'durian', Folder, DTime FROM SMSMsg WHERE MsgID = 3";
// The row replaced by a key change goes without its delete triggers.
constexpr const char* kReplaceByKey = "UPDATE OR REPLACE SMSMsg SET MsgID = 4 WHERE MsgID = 5";
// A conversation message replaced by a deleted one: the Inbox keeps counting it, Ann's
// conversation keeps it.
constexpr const char* kReplaceIntoOtherFolder =
    "INSERT OR REPLACE INTO SMSMsg(MsgID, SendAddress, Sender, Subject, Folder, DTime) SELECT "
    "MsgID, SendAddress, Sender, Subject, 'Wastebox', DTime FROM SMSMsg WHERE MsgID = 1";
// No trigger is named on "rowid": the message keeps every count but moves away from its entries.
constexpr const char* kRenumberAsRowid = "UPDATE SMSMsg SET rowid = 100 WHERE MsgID = 1";
// The same by the column's name fires the triggers: nothing drifts.
constexpr const char* kRenumberByName = "UPDATE SMSMsg SET MsgID = 100 WHERE MsgID = 1";

TEST_F(Drifted, TheCheapCheckFindsWhatChangedACount) {
    const struct {
        const char* sql;
        std::vector<std::string> lines;
    } cases[] = {
        {kReplaceInPlace,
         {"Folder counts: Wastebox 4 in the tallies, 3 messages",
          "Search index: 7 entries, 6 messages"}},
        {kReplaceByKey,
         {"Folder counts: Wastebox 3 in the tallies, 2 messages",
          "Search index: 6 entries, 5 messages"}},
        {kReplaceIntoOtherFolder,
         {"Folder counts: Inbox 1 in the tallies, 0 messages",
          "Search index: 7 entries, 6 messages"}},
        {kRenumberAsRowid, {}},
        {kRenumberByName, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Fresh();
        ASSERT_TRUE(FindDrift(db()).has_value());
        ASSERT_FALSE(FindDrift(db())->Any());
        Elsewhere(c.sql);
        const std::optional<Drift> drift = FindDrift(db());
        ASSERT_TRUE(drift.has_value());
        EXPECT_EQ(DriftLines(*drift), c.lines);
    }
}

TEST_F(Drifted, OpeningRepairsWhatDrifted) {
    Elsewhere(kReplaceInPlace);
    Reopen();
    EXPECT_EQ(CountFolder(db(), "Wastebox%"), 3);
    EXPECT_EQ(Count("select count(*) from SMSMsg where Folder like 'Wastebox%'"), 3);
    // The old text no longer finds the message; the new one does.
    EXPECT_EQ(Found("cherry"), 2);
    EXPECT_EQ(Found("one"), 0);
    EXPECT_EQ(Found("durian"), 1);
    EXPECT_FALSE(FindDrift(db())->Any());
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(Drifted, TheRepairRebuildsOnlyWhatDriftedAndTellsItsProgress) {
    Elsewhere(kReplaceInPlace);
    ReopenWithoutRepair();
    Drift drift = *FindDrift(db());
    ASSERT_TRUE(drift.Tallies());
    ASSERT_TRUE(drift.SearchIndex());
    // The index alone: the tallies keep their wrong count.
    Drift indexOnly = drift;
    indexOnly.folders.clear();
    std::vector<std::pair<uint64_t, uint64_t>> told;
    DriftRepair repair(db(), indexOnly, [&](uint64_t done, uint64_t total) {
        told.emplace_back(done, total);
    });
    int steps = 0;
    while (repair.Step()) ++steps;
    EXPECT_FALSE(repair.Failure());
    EXPECT_GE(steps, 2);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, told.back().second);
    for (size_t i = 1; i < told.size(); ++i) EXPECT_LE(told[i - 1].first, told[i].first);
    EXPECT_EQ(DriftLines(*FindDrift(db())),
              std::vector<std::string>{"Folder counts: Wastebox 4 in the tallies, 3 messages"});
    EXPECT_EQ(Found("one"), 0);
    EXPECT_FALSE(RepairDrift(db(), *FindDrift(db())));
    EXPECT_FALSE(FindDrift(db())->Any());
}

TEST_F(Drifted, ARepairThatCannotWriteChangesNothingAndSaysWhy) {
    Elsewhere(kReplaceInPlace);
    SetBusyTimeoutMs(20);
    ReopenWithoutRepair();
    const Drift drift = *FindDrift(db());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::optional<Outcome> failure = RepairDrift(db(), drift);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SetBusyTimeoutMs(kBusyTimeoutMs);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (Outcome{std::string("Error occurred, ") + strings::kDatabaseBusy, true}));
    EXPECT_EQ(DriftLines(*FindDrift(db())), DriftLines(drift));
}

TEST_F(Drifted, TheFullCheckSaysPerSideTableWhatDiffered) {
    const struct {
        const char* sql;
        std::vector<std::string> lines;
    } cases[] = {
        // Bo's old row is still counted among the rows that name him, and its words stay
        // in the entry the new row shares.
        {kReplaceInPlace,
         {"Folder counts: Wastebox 4 in the tallies, 3 messages",
          "Folder counts by month: Wastebox 2009-05 4 in the tallies, 3 messages",
          "Folder counts by day: Wastebox 2009-05-01 4 in the tallies, 3 messages",
          "Search people: Bo <+2> 5 in the index, 4 rows naming them",
          "Search index: 7 entries in the index, 6 from the messages",
          "Search index: message 3: other words in the index than from the messages"}},
        // Message 4 went without its triggers; message 5 took its key with them.
        {kReplaceByKey,
         {"Folder counts: Wastebox 3 in the tallies, 2 messages",
          "Folder counts by month: Wastebox 2009-05 3 in the tallies, 2 messages",
          "Folder counts by day: Wastebox 2009-05-01 3 in the tallies, 2 messages",
          "Search people: Bo <+2> 4 in the index, 3 rows naming them",
          "Search index: 6 entries in the index, 5 from the messages",
          "Search index: message 4: other words in the index than from the messages"}},
        // The Inbox message's links from its sender and its recipient stay; its entry, the same
        // words again, is in the index twice.
        {kReplaceIntoOtherFolder,
         {"Folder counts: Inbox 1 in the tallies, 0 messages",
          "Folder counts by month: Inbox 2009-05 1 in the tallies, 0 messages",
          "Folder counts by day: Inbox 2009-05-01 1 in the tallies, 0 messages",
          "Conversations: message 1 with +1: sender 1, recipient rows 0, time 2009-05-01 "
          "10:30:00 in the tallies, none from the messages",
          "Conversations: message 1 with +900: sender 0, recipient rows 1, time 2009-05-01 "
          "10:30:00 in the tallies, none from the messages",
          "Conversation counts by month: +1 2009-05 2 in the tallies, 1 message",
          "Conversation counts by month: +900 2009-05 2 in the tallies, 1 message",
          "Conversation counts by day: +1 2009-05-01 2 in the tallies, 1 message",
          "Conversation counts by day: +900 2009-05-01 2 in the tallies, 1 message",
          "Search people: Ann <+1> 3 in the index, 2 rows naming them",
          "Search index: 7 entries in the index, 6 from the messages"}},
        // Every count stays; the message's recipient row still names key 1, which is no
        // message any more.
        {kRenumberAsRowid,
         {"Contact names: sender name 'Ann': +1 from row 1 in the tallies, +1 from row 100 from "
          "the messages",
          "Conversations: message 1 with +1: sender 1, recipient rows 0, time 2009-05-01 "
          "10:30:00 in the tallies, none from the messages",
          "Conversations: message 1 with +900: sender 0, recipient rows 1, time 2009-05-01 "
          "10:30:00 in the tallies, none from the messages",
          "Conversations: message 100 with +1: none in the tallies, sender 1, recipient rows 0, "
          "time 2009-05-01 10:30:00 from the messages",
          "Conversation counts by month: +900 2009-05 2 in the tallies, 1 message",
          "Conversation counts by day: +900 2009-05-01 2 in the tallies, 1 message",
          "Search index: message 1: in the index, not from the messages",
          "Search index: message 100: not in the index"}},
        {kRenumberByName, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Fresh();
        Elsewhere(c.sql);
        const std::string before = Bytes();
        EXPECT_EQ(Check(), c.lines);
        EXPECT_EQ(Bytes(), before);  // a check alone leaves the file as it was
        if (c.lines.empty()) continue;
        EXPECT_EQ(Check(true), c.lines);
        EXPECT_EQ(Check(), std::vector<std::string>{});
    }
}

// Every writer of this program keeps the side tables as a fresh build makes them: the check has
// nothing to say after imports, edits and every kind of deletion.
TEST_F(Drifted, NothingDiffersAfterThisProgramsOwnWriters) {
    EXPECT_EQ(Check(), std::vector<std::string>{});
    ASSERT_EQ(SaveMessageText(db(), 3, "cherry edited"), std::nullopt);
    ASSERT_TRUE(DeleteMessages(db(), {4}).empty());
    ASSERT_TRUE(DeleteContactMessages(db(), "+1").empty());
    ASSERT_FALSE(ImportTransferFile(db(), WriteFile("six.pvx", SixMessages())).error);
    Raw("UPDATE MsgRec SET RecName = 'Me too' WHERE MsgRecID = 2; "
        "DELETE FROM MsgRec WHERE MsgRecID = 3; UPDATE SMSMsg SET MsgID = 50 WHERE MsgID = 6");
    EXPECT_EQ(Check(), std::vector<std::string>{});
    EXPECT_FALSE(FindDrift(db())->Any());
    ASSERT_TRUE(DeleteAllMessages(db()).empty());
    ASSERT_FALSE(ImportTransferFile(db(), WriteFile("six.pvx", SixMessages())).error);
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(Drifted, DifferencesBeyondTheShownAreCounted) {
    for (int i = 0; i < 13; ++i)
        Elsewhere("INSERT OR REPLACE INTO SMSMsg(MsgID, Folder, DTime, Subject) VALUES (3, "
                  "'Wastebox', '2009-06-" + std::to_string(10 + i) + " 10:00:00', 'fig')");
    const SideCheckResult r = CheckSideTables(db(), false);
    ASSERT_FALSE(r.failure);
    EXPECT_EQ(r.tables, 11u);
    std::vector<std::string> days;
    for (const std::string& line : DifferenceLines(r))
        if (line.rfind("Folder counts by day: ", 0) == 0) days.push_back(line);
    // The first of May keeps the message that moved away, and each June day but the last the
    // one that moved on: 13 days differ, the first 10 are told.
    std::vector<std::string> expected = {
        "Folder counts by day: Wastebox 2009-05-01 3 in the tallies, 2 messages"};
    for (int day = 10; day < 19; ++day)
        expected.push_back("Folder counts by day: Wastebox 2009-06-" + std::to_string(day) +
                           " 1 in the tallies, 0 messages");
    expected.push_back("Folder counts by day: 3 more");
    EXPECT_EQ(days, expected);
}

// A file the user cannot write: the drift is told, never repaired; the full check runs on a
// copy and leaves the file byte for byte as it was, even when asked to repair.
TEST_F(Drifted, AFileThatCannotBeWrittenIsNeverWritten) {
    Elsewhere(kReplaceInPlace);
    doc.reset();
    const std::string before = Bytes();
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0755);
    const bool passed = test::AsUnprivileged([&] {
        CZorbelDoc readOnly(path);
        bool ok = !CanWriteDatabase(readOnly.Db());
        const std::optional<Drift> drift = FindDrift(readOnly.Db());
        ok = ok && drift && drift->Tallies() &&
             UnrepairableNotice(path, *drift) ==
                 "'" + path + "' disagrees with its messages and cannot be written, so it was "
                 "not repaired (Folder counts: Wastebox 4 in the tallies, 3 messages; Search "
                 "index: 7 entries, 6 messages): counts, conversations and search results may "
                 "be wrong until a program that can write the file opens it.";
        const SideCheckResult r = CheckSideTables(readOnly.Db(), true);
        ok = ok && !r.failure && r.onCopy && !r.repaired &&
             DifferenceLines(r).front() == "Folder counts: Wastebox 4 in the tallies, 3 messages";
        return ok;
    });
    EXPECT_TRUE(passed);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(Bytes(), before);
}

TEST(DriftLines, SayWhichCountDriftedInWords) {
    Drift drift;
    EXPECT_EQ(DriftLines(drift), std::vector<std::string>{});
    drift.folders = {{"Inbox\\Family", 2, 1}, {"Wastebox", 192, 191}};
    drift.index = IndexDrift{1, 0};
    EXPECT_EQ(DriftLines(drift),
              (std::vector<std::string>{"Folder counts: Inbox\\Family 2 in the tallies, 1 message",
                                        "Folder counts: Wastebox 192 in the tallies, 191 messages",
                                        "Search index: 1 entry, 0 messages"}));
    EXPECT_EQ(RepairedNotice(drift),
              "Rebuilt from the messages what another program's changes left behind (Folder "
              "counts: Inbox\\Family 2 in the tallies, 1 message; Folder counts: Wastebox 192 in "
              "the tallies, 191 messages; Search index: 1 entry, 0 messages).");
}

}  // namespace
}  // namespace parvox
