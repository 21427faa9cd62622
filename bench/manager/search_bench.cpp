// Benchmark of the full-text search at 10,000, 100,000 and (when asked) 1,000,000 messages: what
// the index costs the import (into an empty database with and without it, each in a child
// process) and the file (its growth beside the bytes of the texts, names and addresses), the
// build of an older file's index, and the searches: the count and the first and last page of a
// common word, a rare word and a number inside the busiest contact's phone number, each as the
// window and `parvox search` run them (a page with its recipients and marks). The messages are
// a seeded phone's (realistic texts in several languages), backed up to a transfer file; that
// is made once per size in WORKDIR and not timed.
//
// Then (`people` after WORKDIR runs it alone) a phone book of 20,000 contacts and a word that names
// every one of them.
//
//   parvox_search_bench [WORKDIR [SIZE... | people]]
//       default: a fresh folder under /tmp, 10000 100000 people
#include "cli/cli.h"
#include "manager/database/document.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/search.h"
#include "manager/database/search_index.h"
#include "platform/codepage.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace parvox;

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(int runs, const std::function<void()>& work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(Seconds(work));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Runs work in a child process and gives its result (a time; negative for a failure).
double InChild(const std::function<double()>& work) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double report = work();
        (void)!write(fds[1], &report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    double s = -1;
    if (read(fds[0], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) s = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return s;
}

int Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::istringstream in;
    const int rc = cli::Run(args, out, err, in);
    if (rc != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return rc;
}

// A seeded phone's messages as a transfer file, made once.
std::string TransferFile(const fs::path& dir, int n) {
    const fs::path file = dir / ("search_" + std::to_string(n) + ".pvx");
    if (fs::exists(file)) return file.string();
    const fs::path store = dir / ("search_" + std::to_string(n) + ".smsstore");
    fs::remove(store);
    if (Cli({"phone", "--store", store.string(), "seed", "--messages", std::to_string(n), "--seed",
             "17"}) != 0 ||
        Cli({"phone", "--store", store.string(), "backup", file.string()}) != 0) {
        std::fprintf(stderr, "could not make the messages\n");
        std::exit(1);
    }
    fs::remove(store);
    return file.string();
}

void DropSearchIndex(CSqliteDb& db) {
    for (const char* type : {"trigger", "view", "table"}) {
        const auto names = SqliteQuery(
            db, std::string("select name from sqlite_master where name like 'pvx_search%' and "
                            "type = '") + type + "' order by sql like 'create virtual%' desc");
        for (const auto& row : *names)
            SqliteExec(db, std::string("drop ") + type + " if exists " + GetText(row, "name"));
    }
}

// An empty database with the tallies, with or without the search index.
void EmptyDatabase(const std::string& path, bool withIndex) {
    for (const char* suffix : {"", "-journal"}) fs::remove(path + suffix);
    CZorbelDoc doc(path);
    if (!withIndex) DropSearchIndex(doc.Db());
}

double ImportInChild(const std::string& db, const std::string& file) {
    return InChild([&] {
        CZorbelDoc doc(db, false);  // nothing built on open: the file is as made
        Outcome o;
        const double s = Seconds([&] { o = ImportTransferFile(doc.Db(), file); });
        if (o.error) std::fprintf(stderr, "import failed: %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
}

int64_t Int(CSqliteDb& db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.connection, sql.c_str(), -1, &stmt, nullptr);
    int64_t v = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

// The first column, named "v", of the first row.
std::string Text(CSqliteDb& db, const std::string& sql) {
    const auto rows = SqliteQuery(db, sql);
    return rows && !rows->empty() ? GetText((*rows)[0], "v") : std::string();
}

void RunSize(const fs::path& dir, int n) {
    std::printf("\n== %d messages ==\n", n);
    const std::string file = TransferFile(dir, n);
    const std::string plain = (dir / "plain.smsdb").string();
    const std::string indexed = (dir / "indexed.smsdb").string();
    // Alternating runs of the import without and with the index.
    const int runs = n >= 1000000 ? 1 : 3;
    std::vector<double> without, with;
    for (int i = 0; i < runs; ++i) {
        EmptyDatabase(plain, false);
        without.push_back(ImportInChild(plain, file));
        EmptyDatabase(indexed, true);
        with.push_back(ImportInChild(indexed, file));
    }
    std::sort(without.begin(), without.end());
    std::sort(with.begin(), with.end());
    const double t0 = without[without.size() / 2], t1 = with[with.size() / 2];
    std::printf("import into an empty database: without the index %.2f s, with it %.2f s (%.2fx)"
                " [median of %d alternating runs]\n",
                t0, t1, t1 / t0, runs);
    const double plainSize = static_cast<double>(fs::file_size(plain));
    const double indexedSize = static_cast<double>(fs::file_size(indexed));
    CZorbelDoc doc(indexed, false);
    CSqliteDb& db = doc.Db();
    const double texts = static_cast<double>(Int(db, "select sum(length(Subject)) from SMSMsg"));
    const double people = static_cast<double>(
        Int(db, "select coalesce(sum(length(Sender) + length(SendAddress)), 0) from SMSMsg") +
        Int(db, "select coalesce(sum(length(RecName) + length(RecAddress)), 0) from MsgRec"));
    std::printf("file: %.1f MB without the index, %.1f MB with it: +%.1f MB = %.2fx the texts' "
                "%.1f MB (%.2fx texts, names and addresses, %.1f MB)\n",
                plainSize / 1e6, indexedSize / 1e6, (indexedSize - plainSize) / 1e6,
                (indexedSize - plainSize) / texts, texts / 1e6,
                (indexedSize - plainSize) / (texts + people), (texts + people) / 1e6);

    // An older file: the index built when it opens.
    {
        const std::string older = (dir / "older.smsdb").string();
        fs::copy_file(plain, older, fs::copy_options::overwrite_existing);
        const double build = InChild([&] {
            CZorbelDoc o(older, false);
            return Seconds([&] { BuildSearchIndex(o.Db()); });
        });
        std::printf("first open of an older file: index built in %.2f s\n", build);
        fs::remove(older);
    }

    // The queries: the word in most messages, a word in few, digits inside a number.
    // Words of the texts (the other column holds the people's keys).
    SqliteExec(db, "CREATE VIRTUAL TABLE temp.v USING fts5vocab(main, pvx_search, col)");
    const std::string common =
        Text(db, "select term as v from temp.v where col = 'Body' and length(term) >= 4 and term "
                 "glob '[a-z]*' order by doc desc limit 1");
    const std::string rare =
        Text(db, "select term as v from temp.v where col = 'Body' and length(term) >= 5 and term "
                 "glob '[a-z]*' order by doc, term limit 1");
    const std::string busiest = Text(
        db, "select SendAddress as v from SMSMsg where Folder like 'Inbox%' group by SendAddress "
            "order by count(*) desc limit 1");
    const std::string number = busiest.size() >= 10 ? busiest.substr(busiest.size() - 7, 6) : "123";
    struct Query {
        const char* what;
        std::string text;
    };
    const Query queries[] = {{"common word", common}, {"rare word", rare}, {"number", number}};
    std::printf("%-12s %-14s %9s %10s %12s %11s\n", "query", "words", "found", "count", "first page",
                "last page");
    for (const Query& q : queries) {
        const SearchRequest request{q.text, {}};
        int32_t count = 0;
        const double countTime = Median(3, [&] { CountSearch(db, request, count); });
        PaneSelection sel(request);
        PageState state;
        ShowFirstPage(db, sel, state);
        const double first = Median(3, [&] { LoadPage(db, sel, {state.pageCount, 1}); });
        const double last =
            Median(3, [&] { LoadPage(db, sel, {state.pageCount, std::max(1, state.pageCount)}); });
        std::printf("%-12s %-14s %9d %8.1f ms %9.1f ms %8.1f ms\n", q.what, q.text.c_str(), count,
                    countTime * 1e3, first * 1e3, last * 1e3);
    }
}

// A phone book of 20,000 contacts, every number beginning with 49, three messages each, and the
// word `49`, which names them all: the window's search (its count and first page, on its worker),
// its next page turned on the window's connection (the first turn gathers the matches, the later
// ones use them), and the same with a word of the texts beside it.
void RunPeople(const fs::path& dir) {
    constexpr int kContacts = 20000;
    std::printf("\n== %d contacts, %d messages ==\n", kContacts, 3 * kContacts);
    const std::string path = (dir / "people.smsdb").string();
    for (const char* suffix : {"", "-journal"}) fs::remove(path + suffix);
    CZorbelDoc doc(path);
    CSqliteDb& db = doc.Db();
    const double fill = Seconds([&] {
        SqliteExec(db, "BEGIN");
        SqliteExec(db,
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(3 * kContacts - 1) +
                       ") INSERT INTO SMSMsg(SendAddress, Sender, Subject, Folder, DTime) SELECT "
                       "CASE WHEN i % 3 = 1 THEN '+4915100000000' ELSE '+4917' || "
                       "printf('%08d', i / 3) END, CASE WHEN i % 3 = 1 THEN 'Me' ELSE 'Contact ' "
                       "|| (i / 3) END, 'message ' || i || ' about lunch and the weather', CASE "
                       "WHEN i % 3 = 1 THEN 'Sentedbox' ELSE 'Inbox' END, printf('20%02d-%02d-%02d "
                       "10:%02d:00', 9 + i % 5, 1 + i % 12, 1 + i % 28, i % 60) FROM n");
        SqliteExec(db, "INSERT INTO MsgRec(RecAddress, RecName, RecFlag, MsgID) SELECT CASE WHEN "
                       "Folder = 'Sentedbox' THEN '+4917' || printf('%08d', (MsgID - 1) / 3) "
                       "ELSE '+4915100000000' END, CASE WHEN Folder = 'Sentedbox' THEN 'Contact ' "
                       "|| ((MsgID - 1) / 3) ELSE 'Me' END, 1, MsgID FROM SMSMsg");
        SqliteExec(db, "COMMIT");
        ApplySearchChanges(db);
    });
    std::printf("made in %.1f s\n", fill);
    std::printf("%-10s %9s %22s %18s %18s\n", "query", "found", "count and first page",
                "next page, first", "next page, later");
    for (const char* text : {"49", "49 lunch", "contact 12"}) {
        const SearchRequest request{text, {}};
        int32_t count = 0;
        const double search = Median(3, [&] {
            PaneSelection sel(request);
            PageState state;
            ShowFirstPage(db, sel, state);
            LoadPage(db, sel, state);
            count = sel.searchTotal;
        });
        std::vector<double> first, later;
        for (int run = 0; run < 3; ++run) {
            PaneSelection sel(request);
            PageState state;
            ShowFirstPage(db, sel, state);
            sel.searchCache.reset();  // as on the window's connection after the worker's count
            state.currentPage = 2;
            first.push_back(Seconds([&] { LoadPage(db, sel, state); }));
            state.currentPage = 3;
            later.push_back(Seconds([&] { LoadPage(db, sel, state); }));
        }
        std::sort(first.begin(), first.end());
        std::sort(later.begin(), later.end());
        std::printf("%-10s %9d %19.1f ms %15.1f ms %15.1f ms\n", text, count, search * 1e3,
                    first[1] * 1e3, later[1] * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    SetCodePage("UTF-8");
    setenv("TZ", "Europe/Berlin", 1);
    fs::path dir = argc > 1 ? fs::path(argv[1])
                            : fs::temp_directory_path() / ("parvox_search_bench_" +
                                                           std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<int> sizes;
    bool people = argc <= 2;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "people")
            people = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty() && argc <= 2) sizes = {10000, 100000};
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    for (int n : sizes) RunSize(dir, n);
    if (people) RunPeople(dir);
    if (getloadavg(load, 3) > 0)
        std::printf("\nload average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
