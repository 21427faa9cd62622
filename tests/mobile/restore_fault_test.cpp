// A restore that fails or is killed at any step of a record leaves no half-made message: run
// again, it gives exactly the phone of a restore that never failed.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/restore_task.h"
#include "tests/mobile/store_dump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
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

class RestoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetCodePage("windows-1252"));
        // Three records; the second, the one the faults hit, has two recipients and a new
        // subfolder.
        TransferBytes b;
        b.Record("IPM.SMStext", "Inbox", 1, 2, 100, kHigh, 1, 3, "", "\"Ann\" <+491>", "one\n");
        b.Record("IPM.SMStext", "Sentedbox\\Trip", 3, 4, 200, kHigh, 3, 3,
                 "\"Bob\" <+492> 1;\"Cy\" <+493> 2", "\"Me\" <+490>", "two\n");
        b.Record("IPM.SMStext", "Draft", 5, 6, 300, kHigh, 0, 5, "\"Dee\" <+494> 1",
                 "\"Me\" <+490>", "three\n");
        file_ = dir_.File("in.bak");
        WriteAll(file_, b.File(3));
        auto clean = EmulatedPhone::InMemory();
        ASSERT_EQ(Restore(*clean).text, "Restore Succeeded.");
        cleanDump_ = DumpStore(*clean);
    }

    TaskOutcome Restore(IMessagingSystem& phone) {
        CRestoreTask task(phone, file_);
        return RunRestore(task);
    }

    // The store operations of a clean restore in order, and where the second record's begin
    // (after the first record's SaveChanges) and end (at the third record's creation).
    struct Run {
        std::vector<std::string> ops;
        size_t begin = 0, end = 0;
    };
    Run CleanRun() {
        auto phone = EmulatedPhone::InMemory();
        Run run;
        std::vector<size_t> creations;
        phone->Faults().SetObserver([&](std::string_view op) {
            if (op == "IMAPIFolder::CreateMessage") creations.push_back(run.ops.size());
            run.ops.emplace_back(op);
        });
        EXPECT_EQ(Restore(*phone).text, "Restore Succeeded.");
        phone->Faults().SetObserver(nullptr);
        EXPECT_EQ(creations.size(), 3u);
        run.begin = creations[0];
        while (run.ops[run.begin] != "IMessage::SaveChanges") ++run.begin;
        ++run.begin;
        run.end = creations[2];
        return run;
    }

    TempDir dir_;
    std::string file_;
    std::string cleanDump_;
};

TEST_F(RestoreFaults, AFailureAtAnyStepOfARecordThenARerunGivesTheCleanPhone) {
    const Run run = CleanRun();
    const auto second = std::vector<std::string>(run.ops.begin() + run.begin,
                                                 run.ops.begin() + run.end);
    ASSERT_GE(second.size(), 4u);
    EXPECT_NE(std::find(second.begin(), second.end(), "IMessage::ModifyRecipients"), second.end());
    for (size_t at = run.begin; at < run.end; ++at) {
        const std::string& op = run.ops[at];
        // The call at `at` is the n-th of its operation in the run.
        const int nth = static_cast<int>(
            std::count(run.ops.begin(), run.ops.begin() + static_cast<std::ptrdiff_t>(at) + 1, op));
        auto phone = EmulatedPhone::InMemory();
        phone->Faults().FailNth(op, nth);
        // Some reads only narrow the duplicate check and are allowed to fail; the record that
        // fails is never the first one, which went through before the fault.
        const TaskOutcome first = Restore(*phone);
        EXPECT_NE(first.text.rfind("No.1, ", 0), 0u) << op << ": " << first.text;
        ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.") << op;
        EXPECT_EQ(DumpStore(*phone), cleanDump_) << "failed at " << op;
    }
}

// The disk filling up while a message is saved: SQLite refuses the recipients' rows.
TEST_F(RestoreFaults, AFullDiskWhileSavingLeavesNoMessageWithoutRecipients) {
    const std::string store = dir_.File("phone.smsstore");
    {
        auto phone = EmulatedPhone::OpenFile(store);
        ASSERT_TRUE(phone->IsUsable());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER full BEFORE INSERT ON recipients WHEN new.address = "
                           "'+493' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        auto phone = EmulatedPhone::OpenFile(store);
        EXPECT_EQ(Restore(*phone).text, "No.2, Save sms error!");
    }
    ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER full", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    auto phone = EmulatedPhone::OpenFile(store);
    ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.");
    EXPECT_EQ(DumpStore(*phone), cleanDump_);
}

// A restore in a child process killed at each step of the second record; a rerun after each
// kill gives the clean phone.
TEST_F(RestoreFaults, AKillAtAnyStepOfARecordThenARerunGivesTheCleanPhone) {
    const Run run = CleanRun();
    for (size_t at = run.begin; at < run.end; ++at) {
        const std::string& op = run.ops[at];
        const std::string store = dir_.File("killed" + std::to_string(at) + ".smsstore");
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto phone = EmulatedPhone::OpenFile(store);
            size_t calls = 0;
            // Killed as the call begins: everything before it has happened, nothing of it.
            phone->Faults().SetObserver([&](std::string_view) {
                if (calls++ == at) ::kill(::getpid(), SIGKILL);
            });
            CRestoreTask task(*phone, file_);
            RunRestore(task);
            _exit(0);  // not reached when the kill came
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "no kill at " << op;
        auto phone = EmulatedPhone::OpenFile(store);
        ASSERT_EQ(Restore(*phone).text, "Restore Succeeded.") << op;
        EXPECT_EQ(DumpStore(*phone), cleanDump_) << "killed at " << op;
    }
}

}  // namespace
}  // namespace parvox::test
