// The task runner as the phone's tasks use it, the default backup name and the
// data file locations.
#include "mobile/store/backup_name.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/restore_task.h"
#include "mobile/store/phone_task.h"
#include "phone_fixture.h"
#include "mobile/store/store_location.h"
#include "tests/support/data_home.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace parvox::test {
namespace {

// Records what the frame does, in order, as the window would see it.
class RecordingHost : public PhoneTaskHost {
public:
    // Passing false makes StartThread report failure without running the work, which is how a test
    // reaches the branch where no worker exists.
    explicit RecordingHost(bool threadsStart = true) : threadsStart_(threadsStart) {}
    // Destroying a std::thread that is still joinable ends the process, so the worker is joined
    // here in case a run returned without WaitForWorker.
    ~RecordingHost() override {
        if (worker_.joinable()) worker_.join();
    }
    void ShowRefusal(const TaskOutcome& outcome) override { Note("refusal: " + outcome.text); }
    // The returned callback runs on the worker and reads done_, so a test that expects a message
    // must call Watch before Run.
    ShowOutcome<TaskOutcome> WorkerShow() override {
        return [this](const TaskOutcome& outcome) {
            // The done flag as the user's message appears.
            Note("message: " + outcome.text + " (done " + std::to_string(int(done_->Done())) + ")");
        };
    }
    // Joining before the note puts the worker's message ahead of the final "done" entry, which
    // keeps the order of events the same on each run. It also lets the test read events without
    // the lock afterwards.
    void WaitForWorker(TaskProgress& progress) override {
        if (worker_.joinable()) worker_.join();
        Note("done " + std::to_string(int(progress.Done())));
    }
    bool StartThread(std::function<void()> work) override {
        if (!threadsStart_) return false;
        worker_ = std::thread(std::move(work));
        return true;
    }
    // Keeps a plain pointer, so the task that owns the progress has to outlive the run.
    void Watch(TaskProgress& progress) { done_ = &progress; }
    std::vector<std::string> events;

private:
    // The worker and the thread that called Run can both add entries, hence the lock.
    void Note(std::string e) {
        std::lock_guard lock(mutex_);
        events.push_back(std::move(e));
    }
    bool threadsStart_;
    std::thread worker_;
    TaskProgress* done_ = nullptr;
    std::mutex mutex_;
};

// The callback samples the flag at the moment it is called. A result of -1 would mean it was not
// called at all, and the last check shows the flag ends up set in both orders.
TEST(FinishWorker, ShowsAndSetsTheDoneFlagInTheOrderTheOutcomeAsks) {
    for (const bool doneFirst : {false, true}) {
        TaskProgress progress;
        int seen = -1;
        FinishWorker<TaskOutcome>(progress, TaskOutcome{TaskOutcome::Kind::Error, "x", doneFirst},
                                  doneFirst,
                                  [&](const TaskOutcome&) { seen = progress.Done() ? 1 : 0; });
        EXPECT_EQ(seen, doneFirst ? 1 : 0);
        EXPECT_TRUE(progress.Done());
    }
}

class WorkerRunTest : public ::testing::Test {
protected:
    void SetUp() override { phone_ = mapi::EmulatedPhone::InMemory(); }
    std::unique_ptr<mapi::EmulatedPhone> phone_;
    TempDir dir_;
};

TEST_F(WorkerRunTest, BackupShowsSuccessBeforeTheDoneFlagOnItsWorker) {
    RawPhone(*phone_).Add({.text = u"hello", .dtime = TimeAt(1)});
    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("a.bak"), kAllFolders);
    RecordingHost host;
    host.Watch(task.Progress());
    task.Run(host);
    // The message sees flag 0 because success is shown first; the entry after the join sees 1.
    EXPECT_EQ(host.events, (std::vector<std::string>{"message: Backup Succeeded. (done 0)", "done 1"}));
    EXPECT_EQ(task.Total(), 1u);
}

TEST_F(WorkerRunTest, ValidationFailureSetsTheDoneFlagBeforeItsMessage) {
    // Twenty bytes of 'x' do not form a valid transfer file, so the restore fails in validation
    // and its message already sees flag 1.
    WriteAll(dir_.File("bad.bak"), std::string(20, 'x'));
    CRestoreTask task(*phone_, dir_.File("bad.bak"));
    RecordingHost host;
    host.Watch(task.Progress());
    task.Run(host);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"message: File Validation Failed. (done 1)", "done 1"}));
}

// None of these hosts is given a progress to watch, since a refusal goes through ShowRefusal and
// the worker's callback must not run.
TEST_F(WorkerRunTest, RefusalsAndAThreadThatCannotStartShowNoProgress) {
    // A path of blanks is refused with the save path text, not taken as a file name.
    CBackupTask blank(*phone_, CBackupTask::kTransferFile, "  ", kAllFolders);
    RecordingHost host;
    blank.Run(host);
    EXPECT_EQ(host.events, (std::vector<std::string>{"refusal: Please Select Save Path."}));

    CRestoreTask empty(*phone_, "");
    RecordingHost host2;
    empty.Run(host2);
    EXPECT_EQ(host2.events, (std::vector<std::string>{"refusal: Please Select File Path."}));

    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("b.bak"), kAllFolders);
    RecordingHost noThreads(/*threadsStart=*/false);
    task.Run(noThreads);
    EXPECT_EQ(noThreads.events, (std::vector<std::string>{"refusal: Create thread error."}));
    // The refused start must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("b.bak")));
}

TEST(DefaultBackupFileName, IsTheLocalTimeOfTheCall) {
    ScopedTimeZone zone("Europe/Berlin");
    // 2010-01-06 07:45:00 UTC is 08:45 in Berlin (winter time); 2010-07-06 06:45 UTC is 08:45
    // summer time.
    EXPECT_EQ(DefaultBackupFileName(1262763900), "BAK_20100106_0845.bak");
    // Berlin is two hours ahead of UTC in July and one in January, so different UTC times of day
    // give the same 0845. A fixed offset would fail one of the two checks.
    EXPECT_EQ(DefaultBackupFileName(1278398700), "BAK_20100706_0845.bak");
}

TEST(DataLocation, ThePhoneStoreLivesInTheUsersDataFolder) {
    ScopedDataHome home;
    EXPECT_EQ(DefaultPhoneStorePath(), home.DataFile("parvox/phone.smsstore"));
    EXPECT_TRUE(std::filesystem::is_directory(home.DataFile("parvox")));
    // The variable replaces the whole path and is used as given, here a relative one, without the
    // data folder in front.
    home.Set("PARVOX_STORE", "elsewhere/my.smsstore");
    EXPECT_EQ(DefaultPhoneStorePath(), "elsewhere/my.smsstore");
}

}  // namespace
}  // namespace parvox::test
