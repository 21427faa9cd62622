// The phone engines at scale. For phones of 10,000, 100,000 and 1,000,000 seeded messages, in
// one run: the backup to a transfer file beside a plain-SQLite read of the same rows, the
// restore of that file into an empty phone beside a plain-SQLite bulk copy of the same rows
// into an empty store (the same tables and indexes), the same restore again (every message a
// duplicate), and whether the backup of the restored phone equals the first backup byte for
// byte. Every step runs in a child process of its own, so its peak memory is its own, and the
// times are medians of three runs (--runs). Then the
// restore of the middle size with other numbers of records per commit, and a phone of many
// subfolders: 10,000, 20,000 and 40,000 messages each in a subfolder of its own, restored,
// walked and backed up; the time per folder must stay flat.
//
//   parvox_phone_bench [--sizes 10000,100000,1000000] [--commit-every 100,1000,10000]
//                      [--subfolders 10000,20000,40000] [--runs 3] [--dir FOLDER]
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/restore_task.h"
#include "mobile/store/sms_store.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "transfer/writer.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace parvox;
namespace fs = std::filesystem;

// Times work on the steady clock, so a change of the system's date or time while it runs can't
// distort the result.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What one child run measured. The child reports seconds itself through a pipe; the other two come
// from the kernel's account of the finished child, so they cover the whole process and not just
// the timed work.
struct Step {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time: what the step computed, waits left out
    double peakMiB = 0;
};

// Seconds and microseconds are summed apart, so no carry is needed: 1 s + 700,000 us of user time
// and 0 s + 600,000 us of system time give 1 + 1.3 = 2.3 s.
double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs work in a child process: its own time (measured in the child) and peak memory.
Step InChild(const char* what, const std::function<void()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::exit(1);
    // Empties the stdio buffers before the fork; otherwise the child would start with a copy of
    // any pending text and could print it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) std::exit(1);
    // The child must not return into the caller, or two processes would go on with the bench.
    // _exit also skips the exit handlers and static destructors, which belong to the parent.
    if (pid == 0) {
        close(pipeFds[0]);
        const double seconds = Seconds(work);
        const ssize_t written = write(pipeFds[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    // The parent gives up its own writing end first. If the child dies without reporting, the read
    // below then meets the end of the pipe instead of waiting forever.
    close(pipeFds[1]);
    Step step;
    // Blocks until the work is done. The child writes one double, which fits the pipe's buffer, so
    // it can exit before the parent collects it.
    const ssize_t got = read(pipeFds[0], &step.seconds, sizeof step.seconds);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone; getrusage for all children would give the highest
    // peak of every child so far.
    wait4(pid, &status, 0, &usage);
    // A missing report, a death by signal and a nonzero exit code all end the whole bench, so no
    // figure is printed from a failed step. Work that calls _exit(1) itself arrives here without a
    // report.
    if (got != sizeof step.seconds || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
    // Linux gives ru_maxrss in KiB, so 51,200 becomes 50 MiB.
    step.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    step.cpuSeconds = CpuSeconds(usage);
    return step;
}

// The median of `runs` runs of a step (by wall time; with its CPU time), with the highest peak
// memory of them. `prepare` runs in a child of its own before each run, untimed.
Step Median(int runs, const char* what, const std::function<void()>& work,
            const std::function<void()>& prepare = {}) {
    // Needs at least one run; main raises --runs to 1 for that.
    std::vector<Step> steps;
    for (int i = 0; i < runs; ++i) {
        // A child of its own keeps the memory and time of the preparation out of the measured
        // step.
        if (prepare) InChild("preparing", prepare);
        steps.push_back(InChild(what, work));
    }
    std::sort(steps.begin(), steps.end(),
              [](const Step& a, const Step& b) { return a.seconds < b.seconds; });
    // With 3 runs this is index 1, the middle one; with 4 it is index 2, the slower of the middle
    // two. The CPU time stays that of the chosen run, while the peak below is replaced by the
    // highest of all runs.
    Step median = steps[steps.size() / 2];
    for (const Step& s : steps) median.peakMiB = std::max(median.peakMiB, s.peakMiB);
    return median;
}

// Ends the process with code 1, which InChild turns into a failed step. The message still gets out
// although _exit flushes nothing, because stderr is unbuffered.
void Check(const TaskOutcome& outcome, const char* what) {
    if (!outcome.Succeeded()) {
        std::fprintf(stderr, "%s: %s\n", what, outcome.text.c_str());
        _exit(1);
    }
}

// SQLite keeps a write-ahead log and its shared memory beside the file. They must go with it, so
// that a new store of the same name doesn't meet an old log. A file that isn't there is no error
// for fs::remove.
void RemoveStore(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
}

// An empty phone: the store's own schema and indexes.
void MakeEmptyStore(const std::string& path) {
    // The old file goes first, so that each run starts from a new store and not from the rows of
    // the run before.
    RemoveStore(path);
    auto phone = mapi::EmulatedPhone::OpenFile(path);
    if (!phone->IsUsable()) _exit(1);
}

// Callers pass no SQLITE_OPEN_CREATE, so a store that is not there is an error rather than a new
// empty database. The caller closes the connection.
sqlite3* OpenPlain(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) _exit(1);
    return db;
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        _exit(1);
    }
}

// The caller owns the statement and must finalize it before sqlite3_close, which refuses to close
// a connection with statements left.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        _exit(1);
    }
    return stmt;
}

// The baseline of the restore: the source phone's rows copied into an empty phone with plain
// SQLite, in one transaction, one prepared statement per table, each message followed by its
// recipients (read alongside in message order).
void PlainCopy(const std::string& source, const std::string& target) {
    sqlite3* db = OpenPlain(target, SQLITE_OPEN_READWRITE);
    // Comes before BEGIN, since SQLite does not change this setting inside a transaction.
    Exec(db, "PRAGMA synchronous=NORMAL");
    const std::string attach = "ATTACH '" + source + "' AS src";
    Exec(db, attach.c_str());
    Exec(db, "BEGIN IMMEDIATE");
    // Folder ids are copied unchanged, so the folder column of each message can be copied as it
    // is. Folders the new phone already has are left out, because their ids would collide.
    Exec(db, "INSERT INTO folders SELECT * FROM src.folders"
             " WHERE id NOT IN (SELECT id FROM folders)");
    // Both reads are sorted by the message's id, which lets the loop below merge them in one pass.
    // Without the same order on both sides recipients would be lost.
    sqlite3_stmt* messages = Prepare(
        db, "SELECT id, folder, flags, subject, mtime, dtime, class, sender_address, sender_name,"
            " size FROM src.messages ORDER BY id");
    sqlite3_stmt* recipients =
        Prepare(db, "SELECT message, name, address, type FROM src.recipients ORDER BY message, id");
    // The id is left out, so the target assigns its own. Parameters 1 to 9 match columns 1 to 9 of
    // the read above, whose column 0 is the source id.
    sqlite3_stmt* addMessage = Prepare(
        db, "INSERT INTO messages(folder, flags, subject, mtime, dtime, class, sender_address,"
            " sender_name, size) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    sqlite3_stmt* addRecipient =
        Prepare(db, "INSERT INTO recipients(message, name, address, type) VALUES(?1, ?2, ?3, ?4)");
    // Holds one recipient row read ahead; it stays there until its message comes up.
    bool recipientPending = sqlite3_step(recipients) == SQLITE_ROW;
    while (sqlite3_step(messages) == SQLITE_ROW) {
        const int64_t from = sqlite3_column_int64(messages, 0);
        for (int c = 1; c <= 9; ++c)
            sqlite3_bind_value(addMessage, c, sqlite3_column_value(messages, c));
        if (sqlite3_step(addMessage) != SQLITE_DONE) _exit(1);
        // A statement must be reset before its parameters can be bound again for the next row.
        sqlite3_reset(addMessage);
        // Taken before a recipient is inserted, because each insert on this connection changes the
        // last row id.
        const int64_t to = sqlite3_last_insert_rowid(db);
        // With messages 3, 4, 5 and recipients of 3, 3, 5: message 3 takes two rows and leaves the
        // third waiting, message 4 takes none, message 5 takes the last. Rows of an id lower than
        // the current message are passed over, so they can't block the merge.
        while (recipientPending && sqlite3_column_int64(recipients, 0) <= from) {
            if (sqlite3_column_int64(recipients, 0) == from) {
                sqlite3_bind_int64(addRecipient, 1, to);
                // Source columns 1 to 3 go to parameters 2 to 4; parameter 1 is the message's new
                // id, not the one in the source.
                for (int c = 1; c <= 3; ++c)
                    sqlite3_bind_value(addRecipient, c + 1, sqlite3_column_value(recipients, c));
                if (sqlite3_step(addRecipient) != SQLITE_DONE) _exit(1);
                sqlite3_reset(addRecipient);
            }
            recipientPending = sqlite3_step(recipients) == SQLITE_ROW;
        }
    }
    for (sqlite3_stmt* s : {messages, recipients, addMessage, addRecipient}) sqlite3_finalize(s);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The baseline of the backup: every message of every folder read with plain SQLite in the
// backup's order, each with its recipients through one prepared query, texts as the phone's
// wide strings.
uint64_t PlainRead(const std::string& source) {
    sqlite3* db = OpenPlain(source, SQLITE_OPEN_READONLY);
    sqlite3_stmt* children = Prepare(db, "SELECT id FROM folders WHERE parent = ?1 ORDER BY id");
    // The starting folders are those of the store named SMS that have a role, in the order of the
    // role. Folders without one are reached only through their parents.
    sqlite3_stmt* roots = Prepare(
        db, "SELECT f.id FROM folders f JOIN stores s ON s.id = f.store WHERE s.name = 'SMS'"
            " AND f.role IS NOT NULL ORDER BY f.role");
    sqlite3_stmt* messages = Prepare(
        db, "SELECT id, flags, subject, mtime, dtime, class, sender_address, sender_name, size"
            " FROM messages WHERE folder = ?1 ORDER BY id");
    sqlite3_stmt* recipients =
        Prepare(db, "SELECT name, address, type FROM recipients WHERE message = ?1 ORDER BY id");
    // One transaction around all reads, so that the many small queries don't each take and release
    // the file's lock.
    Exec(db, "BEGIN");
    // Adds up text lengths and number columns. The sum has no meaning of its own; RunSize uses it
    // to tell that something was read, so overflow in the unsigned sum does no harm.
    uint64_t touched = 0;
    auto text = [&](sqlite3_stmt* s, int c) {
        std::u16string value;
        // The text is fetched before its length, so that the byte count is that of the UTF-16
        // form: "hallo" has 10 bytes, hence 5 units. A null column gives a null pointer and counts
        // as empty.
        if (const void* t = sqlite3_column_text16(s, c))
            value.assign(static_cast<const char16_t*>(t),
                         static_cast<size_t>(sqlite3_column_bytes16(s, c)) / 2);
        touched += value.size();
    };
    std::vector<int64_t> order;
    // Lists a folder before its subfolders, depth first. Only the order is gathered here; the
    // messages are read afterwards.
    std::function<void(int64_t)> walk = [&](int64_t folder) {
        order.push_back(folder);
        // The ids are collected before going deeper, because all levels share the one prepared
        // statement: a nested call would rebind and reset it in the middle of this loop.
        std::vector<int64_t> subs;
        sqlite3_bind_int64(children, 1, folder);
        while (sqlite3_step(children) == SQLITE_ROW)
            subs.push_back(sqlite3_column_int64(children, 0));
        sqlite3_reset(children);
        for (int64_t sub : subs) walk(sub);
    };
    std::vector<int64_t> standard;
    while (sqlite3_step(roots) == SQLITE_ROW) standard.push_back(sqlite3_column_int64(roots, 0));
    for (int64_t folder : standard) walk(folder);
    for (int64_t folder : order) {
        sqlite3_bind_int64(messages, 1, folder);
        while (sqlite3_step(messages) == SQLITE_ROW) {
            touched += static_cast<uint64_t>(sqlite3_column_int64(messages, 1) +
                                             sqlite3_column_int64(messages, 3) +
                                             sqlite3_column_int64(messages, 4) +
                                             sqlite3_column_int64(messages, 8));
            // The text columns: subject, class, sender's address and sender's name. The number
            // columns were added just above.
            for (int c : {2, 5, 6, 7}) text(messages, c);
            sqlite3_bind_int64(recipients, 1, sqlite3_column_int64(messages, 0));
            while (sqlite3_step(recipients) == SQLITE_ROW) {
                text(recipients, 0);
                text(recipients, 1);
                touched += static_cast<uint64_t>(sqlite3_column_int(recipients, 2));
            }
            // Ends this message's recipient query, so that the next message's id can be bound.
            sqlite3_reset(recipients);
        }
        sqlite3_reset(messages);
    }
    Exec(db, "COMMIT");
    for (sqlite3_stmt* s : {children, roots, messages, recipients}) sqlite3_finalize(s);
    sqlite3_close(db);
    return touched;
}

// Opens the store anew on each call, so the measured time includes opening it.
void Backup(const std::string& store, const std::string& out) {
    auto phone = mapi::EmulatedPhone::OpenFile(store);
    CBackupTask task(*phone, CBackupTask::kTransferFile, out, {1, 1, 1, 1, 1});
    Check(RunBackup(task), "backup");
}

// The number of records per commit must be set before the restore runs.
void Restore(const std::string& store, const std::string& file, uint32_t recordsPerCommit) {
    auto phone = mapi::EmulatedPhone::OpenFile(store);
    CRestoreTask task(*phone, file);
    task.SetRecordsPerCommit(recordsPerCommit);
    Check(RunRestore(task), "restore");
}

// The form of std::equal with both ends given also compares the lengths, so a file that is only
// the beginning of the other counts as different.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Only the first number is read, the average over the last minute. It stays 0 where /proc/loadavg
// can't be read.
double LoadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Kept for each size so that main can compare neighbouring sizes at the end.
struct SizeResult {
    uint32_t count = 0;
    Step backup, read, restore, copy, again;
};

// The steps build on each other: the seeded source gives the backup file, the file fills the
// target, and the filled target serves for the repeated restore and the second backup. Changing
// their order breaks the later ones.
SizeResult RunSize(uint32_t count, const fs::path& dir, int runs) {
    const std::string tag = std::to_string(count);
    const std::string source = (dir / ("source-" + tag + ".smsstore")).string();
    const std::string target = (dir / ("target-" + tag + ".smsstore")).string();
    const std::string copy = (dir / ("copy-" + tag + ".smsstore")).string();
    const std::string bak = (dir / ("backup-" + tag + ".bak")).string();
    const std::string back = (dir / ("restored-" + tag + ".bak")).string();
    // A folder given with --dir may still hold stores of an earlier run.
    for (const std::string& path : {source, target, copy}) RemoveStore(path);

    SizeResult r;
    r.count = count;
    // Seeded in a child like the other steps, which keeps the parent small; its pages would
    // otherwise count in the peak of every child forked later.
    const Step seed = InChild("seed", [&] {
        auto phone = mapi::EmulatedPhone::OpenFile(source);
        CSmsStore store(*phone, u"SMS");
        if (!store.IsOpen() || !SeedPhone(store, count, 42)) _exit(1);
    });
    r.backup = Median(runs, "backup", [&] { Backup(source, bak); });
    r.read = Median(runs, "plain read", [&] {
        if (PlainRead(source) == 0 && count > 0) _exit(1);
    });
    // The target is emptied before each run, or the second run would meet only duplicates. The
    // last run leaves it filled for the steps that follow.
    r.restore = Median(
        runs, "restore", [&] { Restore(target, bak, CRestoreTask::kRecordsPerCommit); },
        [&] { MakeEmptyStore(target); });
    r.copy = Median(runs, "plain copy", [&] { PlainCopy(source, copy); },
                    [&] { MakeEmptyStore(copy); });
    // No preparation here: the messages must already be in the target for each one to be a
    // duplicate.
    r.again = Median(runs, "restore again",
                     [&] { Restore(target, bak, CRestoreTask::kRecordsPerCommit); });
    InChild("backup of the restored phone", [&] { Backup(target, back); });
    const bool same = SameBytes(bak, back);
    std::printf("%9u  seed %.2f s | backup %.2f s (cpu %.2f), plain read %.2f s (cpu %.2f) ="
                " %.2fx (cpu %.2fx) | restore %.2f s (cpu %.2f), plain copy %.2f s (cpu %.2f) ="
                " %.2fx (cpu %.2fx) | restore again %.2f s | peak MiB: backup %.1f, restore %.1f,"
                " read %.1f, copy %.1f | %.1f MB file | restored phone backs up %s | load %.1f\n",
                count, seed.seconds, r.backup.seconds, r.backup.cpuSeconds, r.read.seconds,
                r.read.cpuSeconds, r.backup.seconds / r.read.seconds,
                r.backup.cpuSeconds / r.read.cpuSeconds, r.restore.seconds, r.restore.cpuSeconds,
                r.copy.seconds, r.copy.cpuSeconds, r.restore.seconds / r.copy.seconds,
                r.restore.cpuSeconds / r.copy.cpuSeconds, r.again.seconds, r.backup.peakMiB,
                r.restore.peakMiB, r.read.peakMiB, r.copy.peakMiB,
                static_cast<double>(fs::file_size(bak)) / 1e6,
                same ? "to the same bytes" : "DIFFERENTLY", LoadAverage());
    std::fflush(stdout);
    // The source and the first backup file stay, since RunCommitSizes reads that backup later.
    for (const std::string& path : {target, copy}) RemoveStore(path);
    fs::remove(back);
    // Tested after the result line is out, so that the figures of the differing size can still be
    // seen.
    if (!same) std::exit(1);
    return r;
}

// The restore of one size with other numbers of records per commit.
void RunCommitSizes(uint32_t count, const std::vector<uint32_t>& sizes, const fs::path& dir,
                    int runs) {
    const std::string tag = std::to_string(count);
    // The name must match the one in RunSize, which has to have run for this size in the same
    // folder.
    const std::string bak = (dir / ("backup-" + tag + ".bak")).string();
    const std::string target = (dir / ("commits-" + tag + ".smsstore")).string();
    for (uint32_t every : sizes) {
        const Step step = Median(runs, "restore", [&] { Restore(target, bak, every); },
                                 [&] { MakeEmptyStore(target); });
        std::printf("%9u  restore committing every %6u records: %6.2f s (cpu %6.2f s),"
                    " peak %.1f MiB\n",
                    count, every, step.seconds, step.cpuSeconds, step.peakMiB);
        std::fflush(stdout);
    }
    RemoveStore(target);
}

// A transfer file of n messages, each in a subfolder of its own below the Inbox.
void MakeSubfolderFile(const std::string& path, uint32_t n) {
    File file(path, File::Mode::CreateWrite);
    WriteTransferPlaceholder(file);
    // The count stands before the records, so the loop must write exactly n of them.
    file.WriteU32(n);
    for (uint32_t i = 0; i < n; ++i) {
        TransferRecordFields f;
        f.msgClass = "IPM.SMStext";
        f.folder = "Inbox\\Folder " + std::to_string(i);
        // Each message is 10,000,000 ticks later than the one before, so no two have the same
        // time.
        f.dtime = FileTime::FromTicks(129000000000000000ULL + i * 10000000ULL);
        f.sender = "\"Ann\" <+4917012345>";
        f.text = "message " + std::to_string(i);
        // The length in bytes: "message 7" gives 9.
        f.size = static_cast<uint32_t>(f.text.size());
        WriteMobileTransferRecord(file, std::move(f));
    }
    FinishTransferFile(file);
    file.Close();
}

// Unlike RunSize this works in the bench's own process, once per size, with one open phone for all
// three steps. It therefore gives plain times without a median, CPU time or peak memory.
void RunSubfolders(uint32_t count, const fs::path& dir) {
    const std::string tag = std::to_string(count);
    const std::string target = (dir / ("folders-" + tag + ".smsstore")).string();
    const std::string file = (dir / ("folders-" + tag + ".bak")).string();
    const std::string out = (dir / ("folders-" + tag + "-out.bak")).string();
    RemoveStore(target);
    MakeSubfolderFile(file, count);
    auto phone = mapi::EmulatedPhone::OpenFile(target);
    const double restore = Seconds([&] {
        CRestoreTask task(*phone, file);
        Check(RunRestore(task), "restore");
    });
    size_t folders = 0;
    const double walk = Seconds([&] {
        CSmsStore store(*phone, u"SMS");
        // Counts the folders; the callback's result is true each time, since the count is at least
        // 1 after the increment.
        ForEachFolder(store, [&](CSmsFolder&) { return ++folders > 0; });
    });
    const double backup = Seconds([&] {
        CBackupTask task(*phone, CBackupTask::kTransferFile, out, {1, 1, 1, 1, 1});
        Check(RunBackup(task), "backup");
    });
    // The times are divided by the number of subfolders asked for, not by the folders walked: 2 s
    // for 10,000 make 200 us each. Equal figures from size to size mean that the cost grows in
    // step with the folders.
    std::printf("%9u subfolders | restore %6.2f s (%6.1f us/folder) | walk of %zu folders %6.3f s "
                "(%5.1f us/folder) | backup %6.2f s (%6.1f us/folder)\n",
                count, restore, restore * 1e6 / count, folders, walk, walk * 1e6 / count, backup,
                backup * 1e6 / count);
    std::fflush(stdout);
}

// Empty items and "0" are dropped: "10000,,0,500" gives 10000 and 500. A list of just "0" comes
// out empty, which switches that part of the bench off.
std::vector<uint32_t> ParseList(const char* text) {
    std::vector<uint32_t> out;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty() && item != "0") out.push_back(static_cast<uint32_t>(std::stoul(item)));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> sizes{10000, 100000, 1000000};
    std::vector<uint32_t> commitSizes{100, 1000, 10000};
    std::vector<uint32_t> subfolders{10000, 20000, 40000};
    int runs = 3;
    fs::path dir;
    // Reads options in pairs of name and value. A last option without a value is ignored, and an
    // unknown one is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes")
            sizes = ParseList(argv[i + 1]);
        else if (option == "--commit-every")
            commitSizes = ParseList(argv[i + 1]);
        else if (option == "--subfolders")
            subfolders = ParseList(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    bool ownDir = false;
    if (dir.empty()) {
        // mkdtemp writes the final name over the X's in place, so it needs a string of its own
        // that it may change.
        std::string pattern = (fs::temp_directory_path() / "parvox-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        dir = pattern;
        ownDir = true;
    } else {
        // With an error code the call doesn't throw, and a folder that already exists is no error.
        std::error_code ec;
        fs::create_directories(dir, ec);
    }
    // Set before the first fork, so that every child inherits it.
    SetCodePage("UTF-8");
    std::printf("phone engines, store files in %s\n", dir.c_str());
    std::vector<SizeResult> results;
    for (uint32_t n : sizes) results.push_back(RunSize(n, dir, runs));
    // Sets each size against the one before. From 10,000 to 100,000 messages, a step going from
    // 0.2 s to 2.1 s prints 10.5x beside 10.0x; a cost that grows evenly stays near the factor of
    // the messages.
    for (size_t i = 1; i < results.size(); ++i) {
        const SizeResult& a = results[i - 1];
        const SizeResult& b = results[i];
        std::printf("%u -> %u messages (%.1fx): backup %.1fx, restore %.1fx, plain read %.1fx,"
                    " plain copy %.1fx\n",
                    a.count, b.count, static_cast<double>(b.count) / a.count,
                    b.backup.seconds / a.backup.seconds, b.restore.seconds / a.restore.seconds,
                    b.read.seconds / a.read.seconds, b.copy.seconds / a.copy.seconds);
    }
    // Takes the second size as listed, the middle one of the default three, and uses the backup
    // file RunSize left. With fewer than two sizes this part is left out.
    if (!commitSizes.empty() && sizes.size() >= 2) RunCommitSizes(sizes[1], commitSizes, dir, runs);
    if (!subfolders.empty()) std::printf("many subfolders\n");
    for (uint32_t n : subfolders) RunSubfolders(n, dir);
    // Only a folder made here is removed; one given with --dir keeps its stores and backup files.
    if (ownDir) fs::remove_all(dir);
    return 0;
}
