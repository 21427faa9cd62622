// The phone store under careless and hostile use: files that are no store are left as they
// were, read-only stores are read, two runs on one store never overlap, and old stores get the
// folder indexes.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/restore_task.h"
#include "platform/codepage.h"
#include "tests/mobile/damaged_store_fixture.h"
#include "tests/mobile/store_dump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace parvox::test {
namespace {

using namespace mapi;
namespace fs = std::filesystem;

// Creates a store file and fills it through CSmsStore. The phone is a local object, so it is
// closed on return and callers open the path afresh. A folder within name, as in
// ro/phone.smsstore, has to exist beforehand.
std::string SeededStore(const TempDir& dir, const std::string& name, uint32_t messages) {
    const std::string path = dir.File(name);
    auto phone = EmulatedPhone::OpenFile(path);
    CSmsStore store(*phone, u"SMS");
    EXPECT_TRUE(store.IsOpen());
    EXPECT_TRUE(SeedPhone(store, messages, 7));
    return path;
}

TEST(StoreSafety, ASqliteFileThatIsNoStoreIsLeftExactlyAsItWas) {
    TempDir dir;
    const std::string path = dir.File("other.db");
    RunSql(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')");
    // The whole content is kept for comparison, so even a change in the file header would show.
    const std::string before = ReadAll(path);
    auto phone = EmulatedPhone::OpenFile(path);
    // OpenFile gives back an object even for a file it refuses; callers have to ask IsUsable
    // before they use it, and Error holds the reason.
    EXPECT_FALSE(phone->IsUsable());
    EXPECT_EQ(phone->Error(), "not a phone message store");
    phone.reset();
    EXPECT_EQ(ReadAll(path), before);  // still a rollback-journal database, not switched to WAL
    EXPECT_FALSE(fs::exists(path + "-wal"));
}

TEST(StoreSafety, AReadOnlyStoreInAReadOnlyFolderIsListedAndBackedUpButNotChanged) {
    // The seeded names hold letters beyond windows-1252, which a backup would name.
    ASSERT_TRUE(SetCodePage("UTF-8"));
    TempDir dir;
    fs::create_directory(dir.Path() / "ro");
    const std::string path = SeededStore(dir, "ro/phone.smsstore", 40);
    // The dump is made while the file can still be written, and the lambda closes the phone again
    // before the bytes are read for the comparison.
    const std::string expected = [&] {
        auto phone = EmulatedPhone::OpenFile(path);
        return DumpStore(*phone);
    }();
    const std::string before = ReadAll(path);
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    // The backup is written by a user without special rights, so this folder is open to everyone,
    // while the directory above only lets others pass through it.
    fs::permissions(out, fs::perms::all);
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ::chmod(path.c_str(), 0444);
    ::chmod((dir.Path() / "ro").c_str(), 0555);

    // Permission bits do not hold back the superuser, so the read-only case has to run with fewer
    // rights. The steps inside answer with false instead of using test macros, and the single
    // result is checked outside.
    const bool passed = AsUnprivileged([&] {
        auto phone = EmulatedPhone::OpenFile(path);
        if (!phone->IsUsable() || !phone->IsReadOnly()) return false;
        if (DumpStore(*phone) != expected) return false;
        CBackupTask backup(*phone, CBackupTask::kTransferFile, (out / "b.bak").string(),
                           {1, 1, 1, 1, 1});
        // A backup only reads the phone, so it must succeed although the store cannot be reserved
        // by writing to it.
        if (RunBackup(backup).text != "Backup Succeeded.") return false;
        CRestoreTask restore(*phone, (out / "b.bak").string());
        // Every message is already there; nothing needs writing.
        return RunRestore(restore).text == "Restore Succeeded.";
    });
    ::chmod((dir.Path() / "ro").c_str(), 0755);
    // Checked once the folder can be written again, since this expectation does not end the test
    // and the files in the folder have to be deletable afterwards.
    EXPECT_TRUE(passed);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(fs::exists(out / "b.bak"));
}

TEST(StoreSafety, ASecondRunOnAStoreIsRefusedWhileTheFirstHoldsIt) {
    TempDir dir;
    const std::string path = SeededStore(dir, "phone.smsstore", 10);
    auto first = EmulatedPhone::OpenFile(path);
    auto second = EmulatedPhone::OpenFile(path);  // as another program would open it
    CBackupTask backup(*first, CBackupTask::kTransferFile, dir.File("a.bak"), {1, 1, 1, 1, 1});
    // No value means that nothing stops the run and Work may follow. The test calls Prepare and
    // Work apart to get a moment in which the store is held.
    ASSERT_FALSE(backup.Prepare().has_value());  // holds the store from here to the end of Work

    CRestoreTask restore(*second, dir.File("a.bak"));
    const TaskOutcome refused = RunRestore(restore);
    EXPECT_EQ(refused.text, "The phone store is busy: another backup or restore is running on it.");
    EXPECT_EQ(refused.kind, TaskOutcome::Kind::Error);
    // The rule is not only for separate openings of the file: a second task on the same phone
    // object is refused as well, and a backup gives the same text as a restore.
    CBackupTask inProcess(*first, CBackupTask::kTransferFile, dir.File("b.bak"), {1, 1, 1, 1, 1});
    EXPECT_EQ(RunBackup(inProcess).text, refused.text);

    // The refused attempts in between must not have released or disturbed the first run's hold.
    EXPECT_EQ(backup.Work().text, "Backup Succeeded.");
    // The same restore object can be run again after a refusal. It has to come after Work, which
    // completes a.bak and frees the store.
    EXPECT_EQ(RunRestore(restore).text, "Restore Succeeded.");  // free again

    // An in-memory phone keeps the same rule within the process.
    auto memory = EmulatedPhone::InMemory();
    // The reservation lasts as long as the returned object; null means that someone else holds it.
    auto held = memory->ReserveForRun();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(memory->ReserveForRun(), nullptr);
    held.reset();
    EXPECT_NE(memory->ReserveForRun(), nullptr);
}

TEST(StoreSafety, AnOlderStoreGetsTheFolderIndexesWhenOpened) {
    TempDir dir;
    const std::string path = SeededStore(dir, "phone.smsstore", 5);
    // Without these two indexes the file looks like an older store; opening it has to add them.
    RunSql(path, "DROP INDEX folders_children; DROP INDEX folders_names");
    auto phone = EmulatedPhone::OpenFile(path);
    ASSERT_TRUE(phone->IsUsable());
    sqlite3* db = nullptr;
    // A connection of its own looks at the file directly, while the phone still has it open.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The query is only planned and not run, so it does not matter whether a folder with parent 2
    // or name x exists. SQLite can use an index for the name only if its collation fits NOCASE, so
    // finding folders_names in the plan shows more than that the index exists.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN SELECT id FROM folders WHERE parent = 2 AND "
                                 "name = 'x' COLLATE NOCASE ORDER BY id LIMIT 1",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    std::string plan;
    // Column 3 of each plan row is the readable description that names the index used.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_NE(plan.find("folders_names"), std::string::npos) << plan;
}

}  // namespace
}  // namespace parvox::test

namespace parvox::test {
namespace {

// A damaged folder tree stops every walk with a clear reason instead of recursing forever.
TEST(StoreSafety, FolderLoopsAndAbsurdNestingFailTheWalksWithTheirReason) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string fault;
    };
    // Both trees would keep a plain recursive walk going too far: the first has no end, and the
    // second has 1100 levels against a limit of 1024. Each has its own reason text.
    const Case cases[] = {
        {"loop", MakeLoopedStore,
         "The phone's folders form a loop: 'Inbox\\Family' holds one of its own parent folders."},
        {"deep", [](const std::string& p) { MakeDeepStore(p, 1100); },
         "The phone's folders are nested more than 1024 levels deep below 'Draft'."},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".smsstore");
        c.make(path);
        auto phone = EmulatedPhone::OpenFile(path);
        {
            CSmsStore store(*phone, u"SMS");
            ASSERT_TRUE(store.IsOpen());
            int visits = 0;
            // The callback ends the walk itself at visit 5000, so an endless walk fails the test
            // instead of hanging it. As that also makes ForEachFolder give false, the count below
            // is needed to show that the walk stopped by its own check.
            EXPECT_FALSE(ForEachFolder(store, [&](CSmsFolder&) { return ++visits < 5000; }))
                << c.name;
            EXPECT_LT(visits, 5000) << c.name;
            EXPECT_EQ(WideToUtf8(store.WalkFault()), c.fault);
        }
        CBackupTask backup(*phone, CBackupTask::kTransferFile, dir.File("b.bak"), {1, 1, 1, 1, 1});
        // The backup walks the folders for itself and has to come to the same reason, which
        // follows its general failure text.
        const TaskOutcome outcome = RunBackup(backup);
        EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Error) << c.name;
        EXPECT_EQ(outcome.text, "Error occurred. Backup Failed.\n" + c.fault);
        EXPECT_FALSE(fs::exists(dir.File("b.bak")));
    }
}

}  // namespace
}  // namespace parvox::test

namespace parvox::test {
namespace {

// Messages that no walk of the standard folders reaches, or whose recipients cannot be read,
// fail the backup with how many and why, in both modes, and leave no file; messages of another
// store are no concern of this one.
TEST(StoreSafety, ABackupThatWouldLeaveMessagesOutFailsSayingHowManyAndWhy) {
    TempDir dir;
    // The shared end of the message; the cases put the number in front, with lie for several
    // messages and lies for one.
    const std::string cutOff =
        " in folders that none of the standard folders leads to (a folder that is its own "
        "parent, folders in a loop, or a folder whose parent is gone).";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        std::string fault;  // empty: the backup succeeds
    };
    // Each damage function runs on a store that already holds 30 messages, and the faults count
    // only the messages it adds out of reach.
    const Case cases[] = {
        {"unfiled", [](const std::string& p) { AddUnfiledMessages(p, 5); },
         "5 messages of the phone store belong to a folder that is gone."},
        {"own parent", [](const std::string& p) { AddSelfParentFolder(p, 19); },
         "19 messages of the phone store lie" + cutOff},
        {"parent gone", [](const std::string& p) { AddFolderWithoutParent(p, 1); },
         "1 message of the phone store lies" + cutOff},
        {"all three",
         [](const std::string& p) {
             // Messages in folders that cannot be reached are counted together whatever the cause,
             // 19 + 2 = 21, and come first. The one whose folder is gone is a different fault and
             // gets its own line.
             AddSelfParentFolder(p, 19);
             AddFolderWithoutParent(p, 2);
             AddUnfiledMessages(p, 1);
         },
         "21 messages of the phone store lie" + cutOff +
             "\n1 message of the phone store belongs to a folder that is gone."},
        {"recipients gone",
         [](const std::string& p) {
             // Three messages go into Draft so that the folder surely has some, and only then is
             // the recipients table dropped. The messages themselves can still be reached, so it
             // is the recipient read that fails.
             RunSql(p, InsertMessagesSql(3, StandardFolderIdSql("SMS", 2)) +
                           "; DROP TABLE recipients");
         },
         "The recipients of a message in 'Draft' cannot be read from the phone store."},
        {"another store's folders",
         [](const std::string& p) {
             // The same kinds of damage as above, but in ActiveSync: the count has to be limited
             // to the store being backed up, so nothing is reported.
             AddSelfParentFolder(p, 4, "ActiveSync");
             RunSql(p, InsertMessagesSql(2, StandardFolderIdSql("ActiveSync", 2)));
         },
         ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".smsstore");
        MakeStore(path, 30);
        c.damage(path);
        auto phone = EmulatedPhone::OpenFile(path);
        // The extension decides the mode through BackupModeForPath, so each case runs once for
        // each kind of output.
        for (const char* name : {"b.bak", "b.txt"}) {
            const std::string out = dir.File(name);
            CBackupTask backup(*phone, BackupModeForPath(out), out, {1, 1, 1, 1, 1});
            const TaskOutcome outcome = RunBackup(backup);
            if (c.fault.empty()) {
                EXPECT_EQ(outcome.text, "Backup Succeeded.") << c.name << ' ' << name;
                EXPECT_TRUE(fs::exists(out)) << c.name;
                // The two output names are shared by all cases, so a file left here would spoil
                // the check for no file in any case that came after it.
                fs::remove(out);
                continue;
            }
            EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Error) << c.name << ' ' << name;
            EXPECT_EQ(outcome.text, "Error occurred. Backup Failed.\n" + c.fault)
                << c.name << ' ' << name;
            // A failed run must not leave a partial file that could be taken for a full backup.
            EXPECT_FALSE(fs::exists(out)) << c.name << ' ' << name;
        }
    }
}

}  // namespace
}  // namespace parvox::test
