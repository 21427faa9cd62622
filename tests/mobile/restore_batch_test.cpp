// The restore keeps its messages batch by batch: a kill or a failed commit at any point leaves
// the messages of the batches committed before it, each whole, and a rerun gives exactly the
// phone of a restore that never stopped.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/restore_task.h"
#include "tests/mobile/damaged_store_fixture.h"
#include "tests/mobile/store_dump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace parvox::test {
namespace {

using namespace mapi;

constexpr uint32_t kHigh = 0x01CA8E2B;
constexpr uint32_t kPerBatch = 3;

struct Rec {
    const char* folder;
    const char* recipients;
};
// Seven records over three batches (3, 3, 1); new subfolders in the first two.
constexpr Rec kRecords[] = {
    {"Inbox", ""},
    {"Sentedbox\\Trip", "\"Bob\" <+492> 1;\"Cy\" <+493> 2"},
    {"Draft", "\"Dee\" <+494> 1"},
    {"Inbox\\Family", "\"Eve\" <+495> 1"},
    {"Sentedbox", "\"Fay\" <+496> 1;\"Gus\" <+497> 1"},
    {"Wastebox", ""},
    {"Inbox", "\"Hal\" <+498> 1"},
};
constexpr size_t kRecordCount = std::size(kRecords);

class RestoreBatches : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetCodePage("windows-1252"));
        file_ = WriteRecords(kRecordCount, "in.bak");
        // What the phone holds after the first m records, for every m.
        for (size_t m = 0; m <= kRecordCount; ++m) {
            auto phone = EmulatedPhone::InMemory();
            CRestoreTask task(*phone, WriteRecords(m, "prefix.bak"));
            ASSERT_TRUE(RunRestore(task).Succeeded());
            prefixDumps_.push_back(DumpStore(*phone));
        }
    }

    std::string WriteRecords(size_t count, const std::string& name) {
        TransferBytes b;
        for (size_t i = 0; i < count; ++i) {
            const auto n = static_cast<uint32_t>(i + 1);
            b.Record("IPM.SMStext", kRecords[i].folder, n, n, 100 * n, kHigh, 1, n,
                     kRecords[i].recipients, "\"Me\" <+490>", "text " + std::to_string(n) + "\n");
        }
        const std::string path = dir_.File(name);
        WriteAll(path, b.File(static_cast<uint32_t>(count)));
        return path;
    }

    TaskOutcome Restore(IMessagingSystem& phone) {
        CRestoreTask task(phone, file_);
        task.SetRecordsPerCommit(kPerBatch);
        return RunRestore(task);
    }

    // How many records' messages the phone holds, when it holds exactly those of the first
    // records; -1 when it holds anything else (a part of a message, a part of a batch).
    int WholeRecordsIn(IMessagingSystem& phone) {
        const std::string dump = DumpStore(phone);
        for (size_t m = 0; m <= kRecordCount; ++m)
            if (dump == prefixDumps_[m]) return static_cast<int>(m);
        return -1;
    }

    TempDir dir_;
    std::string file_;
    std::vector<std::string> prefixDumps_;
};

TEST_F(RestoreBatches, AKillAnywhereLeavesWholeBatchesAndARerunGivesTheCleanPhone) {
    std::vector<std::string> ops;
    {
        auto phone = EmulatedPhone::InMemory();
        phone->Faults().SetObserver([&](std::string_view op) { ops.emplace_back(op); });
        ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.");
        phone->Faults().SetObserver(nullptr);
    }
    ASSERT_EQ(std::count(ops.begin(), ops.end(), "IMsgStore::CommitBatch"), 3);
    std::vector<int> kept;
    for (size_t at = 0; at < ops.size(); ++at) {
        const std::string store = dir_.File("killed" + std::to_string(at) + ".smsstore");
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto phone = EmulatedPhone::OpenFile(store);
            size_t calls = 0;
            phone->Faults().SetObserver([&](std::string_view) {
                if (calls++ == at) ::kill(::getpid(), SIGKILL);
            });
            Restore(*phone);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "no kill at " << ops[at];
        auto phone = EmulatedPhone::OpenFile(store);
        const int whole = WholeRecordsIn(*phone);
        EXPECT_TRUE(whole % static_cast<int>(kPerBatch) == 0 || whole == kRecordCount)
            << "killed at " << at << " " << ops[at] << ": " << whole;
        kept.push_back(whole);
        ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.") << ops[at];
        EXPECT_EQ(DumpStore(*phone), prefixDumps_.back()) << "killed at " << ops[at];
    }
    // Kills late in the run keep every batch before them.
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept.back(), 7);  // killed as the store was let go, after the last commit
}

TEST_F(RestoreBatches, AFailedCommitStopsTheRunAtItsBatchsFirstRecord) {
    auto phone = EmulatedPhone::InMemory();
    phone->Faults().FailNth("IMsgStore::CommitBatch", 2);
    EXPECT_EQ(Restore(*phone).text, "No.4, Save sms error!");
    EXPECT_EQ(WholeRecordsIn(*phone), 3);
    ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.");
    EXPECT_EQ(DumpStore(*phone), prefixDumps_.back());
}

// A full disk can make SQLite roll back the whole open transaction, not only the failing
// statement: the batch is gone, and the run says so from the batch's first record on.
TEST_F(RestoreBatches, ABatchThatTheStoreRolledBackIsReportedFromItsFirstRecord) {
    const std::string store = dir_.File("phone.smsstore");
    { auto created = EmulatedPhone::OpenFile(store); }
    RunSql(store,
           "CREATE TRIGGER full BEFORE INSERT ON recipients WHEN new.address = '+497' BEGIN "
           "SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
    {
        auto phone = EmulatedPhone::OpenFile(store);
        EXPECT_EQ(Restore(*phone).text, "No.4, Save sms error!");
        EXPECT_EQ(WholeRecordsIn(*phone), 3);
    }
    RunSql(store, "DROP TRIGGER full");
    auto phone = EmulatedPhone::OpenFile(store);
    ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.");
    EXPECT_EQ(DumpStore(*phone), prefixDumps_.back());
}

TEST_F(RestoreBatches, AFailingRecordKeepsTheRecordsBeforeItInItsBatch) {
    TransferBytes b;
    for (uint32_t n = 1; n <= 5; ++n)
        b.Record("IPM.SMStext", "Inbox", n, n, 100 * n, kHigh, 1, n, n == 5 ? "broken" : "",
                 "\"Me\" <+490>", "text\n");
    WriteAll(file_, b.File(5));
    auto phone = EmulatedPhone::InMemory();
    EXPECT_EQ(Restore(*phone).text, "No.5, Parse recipient error!");
    CSmsStore store(*phone, u"SMS");
    EXPECT_EQ(store.GetStandardFolder(u"Inbox")->GetMessageList()->GetRowCount(), 4u);
}

// The duplicate check of a record sees the messages restored before it in the same batch,
// which are not yet committed.
TEST_F(RestoreBatches, DuplicatesWithinOneBatchAreSkipped) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 0, 0, 500, kHigh, 0, 0, "", "\"A\" <1>", "first\n");
    b.Record("IPM.SMStext", "Inbox", 0, 0, 500, kHigh, 0, 0, "", "\"A\" <1>", "again\n");
    b.Record("IPM.SMStext", "Inbox\\Sub", 0, 0, 600, kHigh, 0, 0, "", "\"A\" <1>", "sub\n");
    b.Record("IPM.SMStext", "Inbox\\Sub", 0, 0, 600, kHigh, 0, 0, "", "\"A\" <1>", "sub again\n");
    b.Record("IPM.SMStext", "Sentedbox", 0, 0, 500, kHigh, 0, 0, "", "\"A\" <1>", "elsewhere\n");
    WriteAll(file_, b.File(5));
    auto phone = EmulatedPhone::InMemory();
    CRestoreTask task(*phone, file_);  // every record in one batch
    ASSERT_EQ(RunRestore(task).text, "Restore Succeeded.");
    const std::string dump = DumpStore(*phone);
    EXPECT_NE(dump.find("first"), std::string::npos);
    EXPECT_EQ(dump.find("again"), std::string::npos) << dump;
    EXPECT_NE(dump.find("sub"), std::string::npos);
    EXPECT_NE(dump.find("elsewhere"), std::string::npos);
}

// Many records over many batches: the phone restored from a backup backs up to the very same
// file, and restoring it again changes nothing.
TEST(RestoreRoundTrip, TheBackupOfARestoredPhoneEqualsItsSourceByteForByte) {
    ASSERT_TRUE(SetCodePage("UTF-8"));
    TempDir dir;
    auto source = EmulatedPhone::InMemory();
    {
        CSmsStore store(*source, u"SMS");
        ASSERT_TRUE(SeedPhone(store, 700, 11));
    }
    const std::string first = dir.File("first.bak"), second = dir.File("second.bak");
    CBackupTask backup(*source, CBackupTask::kTransferFile, first, {1, 1, 1, 1, 1});
    ASSERT_EQ(RunBackup(backup).text, "Backup Succeeded.");

    auto phone = EmulatedPhone::OpenFile(dir.File("restored.smsstore"));
    for (int run = 0; run < 2; ++run) {  // the second run finds every message there
        CRestoreTask restore(*phone, first);
        restore.SetRecordsPerCommit(64);
        ASSERT_EQ(RunRestore(restore).text, "Restore Succeeded.");
        CBackupTask again(*phone, CBackupTask::kTransferFile, second, {1, 1, 1, 1, 1});
        ASSERT_EQ(RunBackup(again).text, "Backup Succeeded.");
        EXPECT_EQ(ReadAll(second), ReadAll(first)) << "run " << run;
    }
    EXPECT_EQ(DumpStore(*phone), DumpStore(*source));
}

}  // namespace
}  // namespace parvox::test
