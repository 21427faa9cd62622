// Benchmark of the PC message database at 10,000 and 100,000 messages (and a million when asked):
// import into an empty database, the same import again (every record a duplicate), export, the
// window's start with its tree (offscreen, in a child process, with its peak memory), the tree
// data, and the count and the first, middle and last page of the biggest folder and the busiest
// contact. The import's baseline is the same rows inserted with one prepared statement per table
// in one transaction with plain SQLite into a database of the same schema, indexes and triggers
// (what storing the rows costs in this database); the same inserts without the tallies (the
// previous version's indexes only, the import's own ratio to it shown too) and into bare tables are
// shown too. Each tree, count and page figure stands beside the previous version's statements run
// straight through SQLite on the same file. Each import runs in a child process so that its peak
// memory is its own. Last, drafts of one sender without delivery times at 10,000, 20,000 and
// 40,000: the import's time per record. Then the Android SMS backup XML at 10,000 and 100,000
// messages, as the apps write it (emoji as surrogate-pair references, line breaks as &#10;): its
// import beside the import of the same messages as a transfer file, the XML and CSV exports, and
// the peak memory of each.
//
//   parvox_db_bench [WORKDIR [android | long | scaling [SMALL LARGE [RUNS]] | SIZE...]]
//       default WORKDIR: a fresh folder under /tmp; "android" runs the Android XML part alone;
//       "scaling" the imports of two sizes alternately (default 100000, 1000000, 3 runs);
//       sizes (e.g. 10000 100000 1000000) run those sizes alone. A size's transfer file is made
//       once (not timed) and kept in WORKDIR for later runs.

#include "manager/database/document.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/schema.h"
#include "manager/database/tree.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/csv_export.h"
#include "manager/ui/app_options.h"
#include "manager/ui/prompter.h"
#include "manager/ui/zorbel_app.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "transfer/address.h"
#include "transfer/reader.h"
#include "manager/database/time_text.h"
#include "transfer/writer.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace parvox;
namespace fs = std::filesystem;

namespace {

const char* const kOwner = "+4915100000000";

// Transfer file of n messages: 2,000 contacts with non-ASCII names, one to three recipients,
// multi-line texts, all five folders and a few subfolders.
void MakeTransferFile(const std::string& path, int n) {
    std::mt19937 rng(12345);
    auto pick = [&](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    const char* const names[] = {"Jürgen", "Zoë",   "Åsa",   "Łukasz", "Маша",
                                 "李雷",    "Ann",   "Bob",   "Chloé",  "Dóra"};
    const char* const words[] = {"hello", "müde", "café",  "ok",   "see you", "morgen",
                                 "ça va", "😀",    "where", "late", "Straße",  "tomorrow"};
    const char* const folders[] = {"Inbox", "Inbox", "Inbox", "Inbox\\Family", "Sentedbox",
                                   "Sentedbox", "Sentedbox\\Old", "Draft", "Outbox", "Wastebox"};
    std::vector<std::pair<std::string, std::string>> contacts;
    for (int i = 0; i < 2000; ++i)
        contacts.emplace_back(names[i % 10] + std::string(" ") + std::to_string(i),
                              "+49170" + std::to_string(1000000 + i * 37));
    File file(path, File::Mode::CreateWrite);
    WriteTransferPlaceholder(file);
    file.WriteU32(static_cast<uint32_t>(n));
    uint64_t ticks = (1230768000ULL + 11644473600ULL) * 10000000ULL;  // 2009-01-01
    for (int i = 0; i < n; ++i) {
        ticks += static_cast<uint64_t>(1 + pick(600)) * 10000000ULL;
        TransferRecordFields f;
        f.msgClass = "IPM.SMStext";
        f.folder = folders[pick(10)];
        f.dtime = FileTime::FromTicks(ticks);
        f.mtime = FileTime::FromTicks(ticks + 20000000);
        f.flags = static_cast<uint32_t>(1 + pick(3));
        const bool sent = f.folder.rfind("Inbox", 0) != 0;
        std::vector<AddressEntry> recipients;
        const int count = sent ? 1 + pick(3) : 1;
        for (int r = 0; r < count; ++r) {
            // A few contacts are far busier than the rest.
            const auto& c = contacts[pick(4) == 0 ? pick(20) : pick(2000)];
            recipients.push_back(sent ? AddressEntry{c.first, c.second, 1}
                                      : AddressEntry{"Me", kOwner, 1});
        }
        const auto& from = contacts[pick(4) == 0 ? pick(20) : pick(2000)];
        f.sender = sent ? FormatSenderText("Me", kOwner) : FormatSenderText(from.first, from.second);
        f.recipients = FormatRecipientList(recipients);
        const int lines = 1 + pick(3);
        for (int l = 0; l < lines; ++l) {
            if (l) f.text += "\r\n";
            for (int w = 0, nw = 2 + pick(8); w < nw; ++w) {
                if (w) f.text += ' ';
                f.text += words[pick(12)];
            }
        }
        f.text += ' ' + std::to_string(i);
        f.size = static_cast<uint32_t>(f.text.size());
        WriteTransferRecord(file, f);
    }
    FinishTransferFile(file);
    file.Close();
}

// Transfer file of n drafts of one sender, none with a delivery time: every record has the same
// sender and time words, so a duplicate test that narrows its candidates by those alone reads
// all earlier drafts for each new one.
void MakeDraftsFile(const std::string& path, int n) {
    File file(path, File::Mode::CreateWrite);
    WriteTransferPlaceholder(file);
    file.WriteU32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        TransferRecordFields f;
        f.msgClass = "IPM.SMStext";
        f.folder = "Draft";
        f.sender = FormatSenderText("Me", kOwner);
        f.text = "draft number " + std::to_string(i);
        f.size = static_cast<uint32_t>(f.text.size());
        WriteTransferRecord(file, f);
    }
    FinishTransferFile(file);
    file.Close();
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The processor time of the last Seconds() call: on a machine shared with other work the
// ratios of processor times are steadier than those of wall-clock times.
double lastCpuSeconds = 0;

double Seconds(const std::function<void()>& work) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    lastCpuSeconds = ProcessCpuSeconds() - cpu;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ChildResult {
    double seconds = 0;
    double cpuSeconds = 0;  // of the child's last Seconds() call
    long peakKb = 0;
    bool ok = false;
};

// Runs work in a child process: its time (reported through a pipe; negative for a failure)
// and the child's peak RSS.
ChildResult InChild(const std::function<double()>& work) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double report[2] = {work(), lastCpuSeconds};
        (void)!write(fds[1], report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    ChildResult r;
    double report[2] = {-1, 0};
    const bool got = read(fds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    const double s = report[0];
    r.cpuSeconds = report[1];
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = s;
    r.peakKb = usage.ru_maxrss;
    r.ok = got && s >= 0 && WIFEXITED(status);
    return r;
}

ChildResult ImportInChild(const std::string& db, const std::string& file) {
    return InChild([&] {
        CZorbelDoc doc(db);
        Outcome o;
        const double s = Seconds([&] { o = ImportTransferFile(doc.Db(), file); });
        if (o.error) std::fprintf(stderr, "import failed: %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
}

// The baseline: the file's records read beforehand, then inserted with one prepared statement
// per table in one transaction, into a database of the same schema, with or without the indexes
// that the program adds when it opens a database.
enum class Schema { Program, WithoutTallies, Bare };

double Baseline(const std::string& db, const std::string& file, Schema schema) {
    std::vector<std::pair<CSmsRec, CSmsRecRecipients>> records;
    {
        File in(file, File::Mode::Read);
        uint32_t count = 0;
        ReadTransferHeader(in, count);
        records.resize(count);
        for (auto& [rec, recipients] : records) ReadTransferRecord(in, rec, recipients);
    }
    // The time texts as the import stores them, made beforehand like the records.
    std::vector<std::pair<std::string, std::string>> times;
    for (const auto& [rec, recipients] : records)
        times.emplace_back(FormatTimeText(rec.MTime), FormatTimeText(rec.DTime));
    if (schema == Schema::Bare) {
        CreateDatabaseFile(db);
    } else {
        CZorbelDoc doc(db);  // creates the file and adds the indexes and the tallies
        if (schema == Schema::WithoutTallies) {
            for (const char* sql :
                 {"drop table pvx_link", "drop table pvx_link_day", "drop table pvx_name",
                  "drop table pvx_folder_count", "drop table pvx_folder_day",
                  "drop table pvx_sent_sender", "drop table pvx_folder_month",
                  "drop table pvx_link_month", "drop index pvx_smsmsg_folder_order",
                  "drop trigger pvx_smsmsg_insert", "drop trigger pvx_smsmsg_delete",
                  "drop trigger pvx_smsmsg_update", "drop trigger pvx_msgrec_insert",
                  "drop trigger pvx_msgrec_delete", "drop trigger pvx_msgrec_update"})
                SqliteExec(doc.Db(), sql);
            // Nor the search index, which came after them.
            const auto search = SqliteQuery(
                doc.Db(), "select type, name from sqlite_master where name like 'pvx\\_search%' "
                          "escape '\\' and type in ('trigger', 'view', 'table') order by type = "
                          "'table', sql like 'create virtual%' desc");
            for (const CSqliteRow& row : *search)
                SqliteExec(doc.Db(), "drop " + GetText(row, "type") + " if exists " +
                                         GetText(row, "name"));
        }
    }
    sqlite3* c = nullptr;
    sqlite3_open(db.c_str(), &c);
    // The page cache the program gives its import, so that only the work differs.
    sqlite3_exec(c, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_stmt* msg = nullptr;
    sqlite3_stmt* rcp = nullptr;
    sqlite3_prepare_v2(c, kInsertMessageSql, -1, &msg, nullptr);
    sqlite3_prepare_v2(c, kInsertRecipientSql, -1, &rcp, nullptr);
    const double s = Seconds([&] {
        sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
        for (size_t i = 0; i < records.size(); ++i) {
            const auto& [rec, recipients] = records[i];
            sqlite3_bind_text(msg, 1, rec.SendAddress.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(msg, 2, rec.Sender.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(msg, 3, rec.Subject.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(msg, 4, rec.MsgClass.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(msg, 5, rec.Folder.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(msg, 6, times[i].first.c_str(), -1,
                              SQLITE_STATIC);
            sqlite3_bind_text(msg, 7, times[i].second.c_str(), -1,
                              SQLITE_STATIC);
            sqlite3_bind_int(msg, 8, rec.MsgFlag);
            sqlite3_bind_int64(msg, 9, static_cast<int32_t>(rec.LWMTime));
            sqlite3_bind_int64(msg, 10, static_cast<int32_t>(rec.HWMTime));
            sqlite3_bind_int64(msg, 11, static_cast<int32_t>(rec.LWDTime));
            sqlite3_bind_int64(msg, 12, static_cast<int32_t>(rec.HWDTime));
            sqlite3_bind_int64(msg, 13, rec.MsgSize);
            sqlite3_step(msg);
            sqlite3_reset(msg);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(c);
            for (const auto& r : recipients) {
                sqlite3_bind_text(rcp, 1, r.RecAddress.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(rcp, 2, r.RecName.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int(rcp, 3, r.RecFlag);
                sqlite3_bind_int64(rcp, 4, id);
                sqlite3_step(rcp);
                sqlite3_reset(rcp);
            }
        }
        sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(msg);
    sqlite3_finalize(rcp);
    sqlite3_close(c);
    return s;
}

void Row(const char* what, double seconds, double baseline) {
    std::printf("  %-38s %9.1f ms   %6.2fx baseline\n", what, seconds * 1000, seconds / baseline);
}

// Median of runs of work, in seconds.
double Median(int runs, const std::function<void()>& work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(Seconds(work));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A statement of the previous version run straight through SQLite on the same file, every row
// stepped; with recipients, each row's recipients query too, as a page load runs it.
double PlainRun(sqlite3* c, const char* sql, const std::vector<std::string>& texts,
                const std::vector<int>& ints, bool recipients = false) {
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* rcp = nullptr;
    sqlite3_prepare_v2(c, sql, -1, &st, nullptr);
    sqlite3_prepare_v2(c, "select * from msgrec where msgid = ?", -1, &rcp, nullptr);
    const double s = Median(3, [&] {
        int i = 1;
        for (const auto& t : texts) sqlite3_bind_text(st, i++, t.c_str(), -1, SQLITE_STATIC);
        for (int v : ints) sqlite3_bind_int(st, i++, v);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!recipients) continue;
            sqlite3_bind_int64(rcp, 1, sqlite3_column_int64(st, 0));
            while (sqlite3_step(rcp) == SQLITE_ROW) {
            }
            sqlite3_reset(rcp);
        }
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    sqlite3_finalize(rcp);
    return s;
}

// The previous version's statements, word for word.
constexpr const char* kPlainFolderPage =
    "select * from smsmsg where folder like ? order by DTIME asc limit ?, ?";
constexpr const char* kPlainContactPage =
    "select * from SMSMsg where (sendaddress = ? or (msgid in (select msgid from msgrec where "
    "recaddress = ? or recaddress in (select name from nametable where address = ?) ))) and "
    "(folder like 'Inbox%' or folder like 'Sentedbox%') order by DTIME asc limit ?, ?";

void Compare(const char* what, double engine, double plain) {
    std::printf("  %-42s %9.2f ms   plain SQL %9.2f ms   %7.3fx\n", what, engine * 1000,
                plain * 1000, engine / plain);
}

// The window in a child process on the offscreen platform: from the application object to the
// first shown and painted window with its tree; the child's peak memory.
ChildResult WindowStart(const std::string& db) {
    return InChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "ParvoxManager";
        char* argv[] = {name, nullptr};
        const auto start = std::chrono::steady_clock::now();
        QApplication app(argc, argv);
        ui::QtPrompter prompter;
        ui::ManagerOptions options;
        options.dbPath = db;
        ui::CZorbelApp zorbel(options, prompter, ui::HelpAddresses{});
        if (!zorbel.InitInstance()) return -1.0;
        QCoreApplication::processEvents();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
}

void RunSize(const fs::path& dir, int n) {
    const std::string file = (dir / ("msgs" + std::to_string(n) + ".pvx")).string();
    const std::string db = (dir / ("db" + std::to_string(n) + ".smsdb")).string();
    const std::string baseDb = (dir / ("base" + std::to_string(n) + ".smsdb")).string();
    if (!fs::exists(file)) MakeTransferFile(file, n);  // generation is not timed
    // Databases of an earlier run in the same folder would turn the first import into a
    // duplicate run.
    const std::string bareDb = (dir / ("bare" + std::to_string(n) + ".smsdb")).string();
    // With their journals: one left by a killed run would be rolled into the new file.
    for (const std::string& path : {db, baseDb, bareDb})
        for (const char* suffix : {"", "-journal"}) fs::remove(path + suffix);
    std::printf("%d messages (transfer file %.1f MB)\n", n,
                static_cast<double>(fs::file_size(file)) / 1e6);

    // In a child too: the parent stays small, so the imports' peak memory is their own.
    const ChildResult baselineRun =
        InChild([&] { return Baseline(baseDb, file, Schema::Program); });
    const double baseline = baselineRun.seconds;
    std::printf("  %-38s %9.1f ms\n", "baseline: plain SQLite inserts", baseline * 1000);
    const ChildResult beforeRun =
        InChild([&] { return Baseline(bareDb, file, Schema::WithoutTallies); });
    const double before = beforeRun.seconds;
    std::printf("  %-38s %9.1f ms   %6.2fx baseline\n", "  the same without the tallies",
                before * 1000, before / baseline);
    // At a million the other schemas would lengthen the run; they change by size as at 100,000.
    if (n < 1000000) {
        // A database of the previous version gets its tallies when it first opens.
        const double upgrade = InChild([&] {
            return Seconds([&] { CZorbelDoc doc(bareDb); });
        }).seconds;
        fs::remove(bareDb);
        const double bare = InChild([&] { return Baseline(bareDb, file, Schema::Bare); }).seconds;
        std::printf("  %-38s %9.1f ms   %6.2fx baseline\n",
                    "  the same into tables without indexes", bare * 1000, bare / baseline);
        std::printf("  %-38s %9.1f ms\n", "first open of a previous version's file", upgrade * 1000);
    }
    fs::remove(bareDb);
    const ChildResult first = ImportInChild(db, file);
    const ChildResult again = ImportInChild(db, file);
    if (!first.ok || !again.ok) {
        std::printf("  import failed\n");
        std::exit(1);
    }
    Row("import into an empty database", first.seconds, baseline);
    // The import sets the triggers aside and catches the tallies up at the end: its cost beside
    // the same rows stored with the previous version's indexes alone.
    std::printf("  %-38s %9.2fx\n", "  import / the same without the tallies",
                first.seconds / before);
    std::printf("  %-38s %9.1f s / %.1f s / %.1f s   (import / without tallies %.2fx)\n",
                "  processor time: import / baseline / without tallies", first.cpuSeconds,
                baselineRun.cpuSeconds, beforeRun.cpuSeconds,
                first.cpuSeconds / beforeRun.cpuSeconds);
    Row("import again (all duplicates)", again.seconds, baseline);
    std::printf("  %-38s %9.1f MB\n", "import peak memory (first import)",
                static_cast<double>(first.peakKb) / 1024);

    if (n < 1000000) {  // the export is measured at the smaller sizes
        const ChildResult exported = InChild([&] {
            CZorbelDoc doc(db);
            Outcome o;
            const double s = Seconds([&] { o = ExportDatabase(doc.Db(), (dir / "out.pvx").string()); });
            if (o.error) std::fprintf(stderr, "export failed: %s\n", o.text.c_str());
            return o.error ? -1.0 : s;
        });
        Row("export to a transfer file", exported.seconds, baseline);
        std::printf("  %-38s %9.1f MB\n", "export peak memory",
                    static_cast<double>(exported.peakKb) / 1024);
    }

    const ChildResult window = WindowStart(db);
    std::printf("  %-38s %9.1f ms   peak %.1f MB\n", "window up with its tree (offscreen)",
                window.seconds * 1000, static_cast<double>(window.peakKb) / 1024);

    CZorbelDoc doc(db);
    CSqliteDb& c = doc.Db();
    sqlite3* plain = nullptr;
    sqlite3_open(db.c_str(), &plain);
    sqlite3_exec(plain, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);

    std::optional<TreeData> tree;
    const double treeTime = Median(5, [&] { tree = LoadTree(c, nullptr); });
    double plainTree = PlainRun(plain, ContactsSql(false, false).c_str(), {}, {});
    for (const auto& f : kFolders) plainTree += PlainRun(plain, kFolderCountSql, {f.pattern}, {});
    Compare("tree data (contacts and five counts)", treeTime, plainTree);
    std::printf("  %-42s %9zu\n", "contacts", tree ? tree->contacts.size() : 0);

    // The biggest folder and the busiest contact.
    size_t biggest = 0;
    for (size_t i = 1; i < kFolders.size(); ++i)
        if (tree->folderCounts[i] > tree->folderCounts[biggest]) biggest = i;
    std::string busiest;
    {
        const auto rows = SqliteQuery(c, "select Addr as a, sum(n) as n from pvx_link_day where "
                                         "Addr not in (select Address from pvx_sent_sender) "
                                         "group by Addr order by n desc limit 1");
        busiest = GetText((*rows)[0], "a");
    }
    const PaneSelection folder{ViewMode::Folder, "", kFolders[biggest].pattern};
    const PaneSelection contact{ViewMode::Contact, busiest, ""};
    for (const auto& [label, sel] : {std::pair{"folder", folder}, std::pair{"contact", contact}}) {
        const bool isFolder = sel.mode == ViewMode::Folder;
        const std::vector<std::string> texts =
            isFolder ? std::vector<std::string>{sel.folderPattern}
                     : std::vector<std::string>{busiest, busiest, busiest};
        PageState state;
        const double count = Median(5, [&] { ShowFirstPage(c, sel, state); });
        std::printf("  %s %s: %d pages\n", label, isFolder ? kFolders[biggest].key : busiest.c_str(),
                    state.pageCount);
        Compare((std::string("count (") + label + ")").c_str(), count,
                PlainRun(plain, isFolder ? kFolderCountSql : kContactCountSql.c_str(), texts, {}));
        const int32_t middle = (state.pageCount + 1) / 2;
        for (const auto& [which, page] :
             {std::pair{"first", 1}, std::pair{"middle", middle}, std::pair{"last", state.pageCount}}) {
            const PageState at{state.pageCount, page};
            const double engine = Median(5, [&] { LoadPage(c, sel, at); });
            const double plainPage =
                PlainRun(plain, isFolder ? kPlainFolderPage : kPlainContactPage, texts,
                         {(page - 1) * kPageSize, kPageSize}, true);
            Compare((std::string(which) + " page (" + label + ")").c_str(), engine, plainPage);
        }
    }
    sqlite3_close(plain);
}

// Drafts of one sender at growing sizes: the time per record must stay flat.
void RunDrafts(const fs::path& dir) {
    std::printf("drafts of one sender without delivery times\n");
    for (int n : {10000, 20000, 40000}) {
        const std::string file = (dir / ("drafts" + std::to_string(n) + ".pvx")).string();
        const std::string db = (dir / ("drafts" + std::to_string(n) + ".smsdb")).string();
        MakeDraftsFile(file, n);
        fs::remove(db);
        const ChildResult r = ImportInChild(db, file);
        if (!r.ok) {
            std::printf("  import failed\n");
            std::exit(1);
        }
        std::printf("  %6d drafts: import %8.1f ms   %6.2f us per record\n", n, r.seconds * 1000,
                    r.seconds * 1e6 / n);
    }
}

// An Android backup file of n sms elements as the apps write it, built here by hand.
void MakeAndroidXmlFile(const std::string& path, int n) {
    std::mt19937 rng(54321);
    auto pick = [&](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    const char* const names[] = {"J\u00fcrgen", "Zo\u00eb", "\u00c5sa", "\u041c\u0430\u0448\u0430",
                                 "\u674e\u96f7", "Ann", "Bob", "Chlo\u00e9"};
    const char* const words[] = {"hello", "m\u00fcde", "caf\u00e9", "ok", "see you", "&amp;",
                                 "&#55357;&#56832;", "where", "late", "Stra\u00dfe", "&lt;3",
                                 "tomorrow"};
    File file(path, File::Mode::CreateWrite);
    file.Write("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"" +
               std::to_string(n) + "\">\n");
    int64_t ms = 1230768000000;  // 2009-01-01
    std::string e;
    for (int i = 0; i < n; ++i) {
        ms += (1 + pick(600)) * 1000LL;
        const int contact = pick(4) == 0 ? pick(20) : pick(2000);
        const int types[] = {1, 1, 1, 1, 2, 2, 2, 3, 4, 5};
        e = "  <sms protocol=\"0\" address=\"+49170" + std::to_string(1000000 + contact * 37) +
            "\" date=\"" + std::to_string(ms) + "\" type=\"" + std::to_string(types[pick(10)]) +
            "\" subject=\"null\" body=\"";
        for (int l = 0, lines = 1 + pick(3); l < lines; ++l) {
            if (l) e += "&#10;";
            for (int w = 0, nw = 2 + pick(8); w < nw; ++w) {
                if (w) e += ' ';
                e += words[pick(12)];
            }
        }
        e += " " + std::to_string(i) +
             "\" toa=\"null\" sc_toa=\"null\" service_center=\"null\" read=\"" +
             std::to_string(pick(2)) +
             "\" status=\"-1\" locked=\"0\" date_sent=\"0\" sub_id=\"1\" "
             "readable_date=\"Jan 1, 2009 1:00:00 AM\" contact_name=\"" +
             names[contact % 8] + " " + std::to_string(contact) + "\" />\n";
        file.Write(e);
    }
    file.Write(std::string("</smses>\n"));
    file.Close();
}

// The XML import beside the import of the same messages as a transfer file (made from the
// database the XML import filled), each into an empty database in a child process; then the
// exports of that database as XML, CSV and a transfer file.
void RunAndroidXml(const fs::path& dir, int n) {
    const std::string xml = (dir / ("android" + std::to_string(n) + ".xml")).string();
    const std::string xmlDb = (dir / ("android" + std::to_string(n) + ".smsdb")).string();
    const std::string pvx = (dir / ("android" + std::to_string(n) + ".pvx")).string();
    const std::string pvxDb = (dir / ("android-pvx" + std::to_string(n) + ".smsdb")).string();
    MakeAndroidXmlFile(xml, n);
    fs::remove(xmlDb);
    fs::remove(pvxDb);
    std::printf("Android XML, %d messages (file %.1f MB)\n", n,
                static_cast<double>(fs::file_size(xml)) / 1e6);
    const ChildResult fromXml = InChild([&] {
        CZorbelDoc doc(xmlDb);
        Outcome o;
        const double s = Seconds([&] { o = ImportAndroidXml(doc.Db(), xml, {"+4915100000000"}); });
        if (o.error) std::fprintf(stderr, "XML import failed: %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
    const ChildResult exportPvx = InChild([&] {
        CZorbelDoc doc(xmlDb);
        Outcome o;
        const double s = Seconds([&] { o = ExportDatabase(doc.Db(), pvx); });
        return o.error ? -1.0 : s;
    });
    const ChildResult fromPvx = ImportInChild(pvxDb, pvx);
    if (!fromXml.ok || !exportPvx.ok || !fromPvx.ok) {
        std::printf("  import failed\n");
        std::exit(1);
    }
    std::printf("  %-38s %9.1f ms\n", "import of the same as a transfer file", fromPvx.seconds * 1000);
    std::printf("  %-38s %9.1f ms   %6.2fx the transfer file\n", "import of the XML file",
                fromXml.seconds * 1000, fromXml.seconds / fromPvx.seconds);
    std::printf("  %-38s %9.1f MB   (transfer file: %.1f MB)\n", "XML import peak memory",
                static_cast<double>(fromXml.peakKb) / 1024,
                static_cast<double>(fromPvx.peakKb) / 1024);
    const auto exportTo = [&](const char* what, const std::function<Outcome(CSqliteDb&)>& run) {
        const ChildResult r = InChild([&] {
            CZorbelDoc doc(xmlDb);
            Outcome o;
            const double s = Seconds([&] { o = run(doc.Db()); });
            if (o.error) std::fprintf(stderr, "export failed: %s\n", o.text.c_str());
            return o.error ? -1.0 : s;
        });
        std::printf("  %-38s %9.1f ms   %6.2fx the transfer file, peak %.1f MB\n", what,
                    r.seconds * 1000, r.seconds / exportPvx.seconds,
                    static_cast<double>(r.peakKb) / 1024);
    };
    std::printf("  %-38s %9.1f ms   peak %.1f MB\n", "export to a transfer file",
                exportPvx.seconds * 1000, static_cast<double>(exportPvx.peakKb) / 1024);
    exportTo("export to XML", [&](CSqliteDb& db) {
        return ExportAndroidXml(db, (dir / "out.xml").string());
    });
    exportTo("export to CSV", [&](CSqliteDb& db) {
        return ExportCsv(db, (dir / "out.csv").string());
    });
}

// A file of three sms elements, the middle one carrying `mib` MiB in one attribute (a tag the
// parser cannot finish until its last byte), imported in a child process: the time should grow
// with the size, not with its square. The body stays short so the message goes in; the long
// attribute is one the import does not keep.
void RunLongElement(const fs::path& dir, int mib) {
    const std::string xml = (dir / ("long" + std::to_string(mib) + ".xml")).string();
    const std::string db = (dir / ("long" + std::to_string(mib) + ".smsdb")).string();
    {
        File file(xml, File::Mode::CreateWrite);
        file.Write(std::string("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                               "<smses count=\"3\">\n"));
        const auto sms = [&](int i, const std::string& extra) {
            file.Write("  <sms address=\"+49170" + std::to_string(i) + "\" date=\"12307680" +
                       std::to_string(i) + "0000\" type=\"1\" body=\"text " + std::to_string(i) +
                       "\" service_center=\"" + extra + "\" />\n");
        };
        sms(1, "null");
        sms(2, std::string(static_cast<size_t>(mib) << 20, 'x'));
        sms(3, "null");
        file.Write(std::string("</smses>\n"));
        file.Close();
    }
    fs::remove(db);
    const ChildResult r = InChild([&] {
        CZorbelDoc doc(db);
        Outcome o;
        const double s = Seconds([&] { o = ImportAndroidXml(doc.Db(), xml); });
        if (o.error) std::fprintf(stderr, "XML import failed: %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
    std::printf("  %3d MiB element%23s %9.1f ms   peak %.1f MB\n", mib, "", r.seconds * 1000,
                static_cast<double>(r.peakKb) / 1024);
    fs::remove(xml);
}

}  // namespace

// How the import grows with the archive: imports of the smaller and the larger size into empty
// databases, alternately, `runs` times each, and the medians' ratio in wall-clock and processor
// time. Single runs on a shared machine vary by a third; alternating runs meet the same
// conditions.
void RunScaling(const fs::path& dir, int small, int large, int runs) {
    std::printf("import scaling: %d against %d messages, %d alternating runs each\n", large, small,
                runs);
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int n = k == 0 ? small : large;
            const std::string file = (dir / ("msgs" + std::to_string(n) + ".pvx")).string();
            const std::string db = (dir / ("scaling" + std::to_string(n) + ".smsdb")).string();
            if (!fs::exists(file)) MakeTransferFile(file, n);  // not timed
            for (const char* suffix : {"", "-journal"}) fs::remove(db + suffix);
            const ChildResult r = ImportInChild(db, file);
            if (!r.ok) {
                std::printf("  import of %d failed\n", n);
                return;
            }
            wall[k].push_back(r.seconds);
            cpu[k].push_back(r.cpuSeconds);
            std::printf("  %8d: %7.2f s, processor %7.2f s\n", n, r.seconds, r.cpuSeconds);
            for (const char* suffix : {"", "-journal"}) fs::remove(db + suffix);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("  medians: %.2f s and %.2f s = %.1fx; processor %.2f s and %.2f s = %.1fx\n",
                median(wall[0]), median(wall[1]), median(wall[1]) / median(wall[0]),
                median(cpu[0]), median(cpu[1]), median(cpu[1]) / median(cpu[0]));
}

int main(int argc, char** argv) {
    SetCodePage("UTF-8");
    fs::path dir;
    if (argc > 1) {
        dir = argv[1];
        fs::create_directories(dir);
    } else {
        std::string pattern = (fs::temp_directory_path() / "parvox-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        dir = pattern;
    }
    std::printf("work folder: %s\n", dir.c_str());
    const bool androidOnly = argc > 2 && std::string(argv[2]) == "android";
    const bool longOnly = argc > 2 && std::string(argv[2]) == "long";
    if (argc > 2 && std::string(argv[2]) == "scaling") {
        const int small = argc > 3 ? std::atoi(argv[3]) : 100000;
        const int large = argc > 4 ? std::atoi(argv[4]) : 1000000;
        const int runs = argc > 5 ? std::atoi(argv[5]) : 3;
        if (small <= 0 || large <= 0 || runs <= 0) return 2;
        RunScaling(dir, small, large, runs);
        return 0;
    }
    // Sizes given after the folder run alone (a million: "1000000"); its file is made once and
    // kept in the folder for the next run.
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
    if (!sizes.empty()) {
        for (int n : sizes) RunSize(dir, n);
        return 0;
    }
    if (!androidOnly && !longOnly) {
        for (int n : {10000, 100000}) RunSize(dir, n);
        RunDrafts(dir);
    }
    if (!longOnly)
        for (int n : {10000, 100000}) RunAndroidXml(dir, n);
    std::printf("Android XML, one long element among short ones\n");
    for (int mib : {4, 16, 40}) RunLongElement(dir, mib);
    if (argc <= 1) fs::remove_all(dir);
    return 0;
}
