// Documents benchmark: one conversation of N messages (default 10,000 and 100,000) made into a
// PDF and a web page, each in a child process of its own so its peak memory is its own.
//
//   parvox_document_bench [N...]
//
// The baseline, in the same run, is the CSV export of the same database: every message read
// and written once, with no layout. Each column: wall clock (processor time), the ratio of the
// processor times to the baseline's, and peak memory. The database is made untimed, with plain inserts; the
// texts run from a few words to a few hundred characters, some over several lines.
#include "manager/database/document.h"
#include "manager/document/gui_application.h"
#include "manager/document/paper.h"
#include "manager/document/pdf_document.h"
#include "manager/formats/csv_export.h"
#include "manager/formats/html_document.h"
#include "platform/codepage.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace parvox;

namespace {

void Fill(const std::string& path, int n) {
    CZorbelDoc doc(path);
    sqlite3* db = doc.Db().connection;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* msg = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into SMSMsg (SendAddress, Sender, Subject, MsgClass, Folder, MTime, "
                       "DTime, MsgFlag, MsgSize) values (?, ?, ?, 'IPM.SMStext', ?, ?, ?, 1, ?)",
                       -1, &msg, nullptr);
    sqlite3_stmt* rec = nullptr;
    sqlite3_prepare_v2(db, "insert into MsgRec (RecAddress, RecName, RecFlag, MsgID) values (?, ?, 1, ?)",
                       -1, &rec, nullptr);
    std::mt19937 random(7);
    const char* words[] = {"see", "you", "tomorrow", "at", "the", "station", "Grüße", "and",
                           "thanks", "for", "dinner", "call", "me", "when", "you", "land"};
    time_t when = 1241166600;
    for (int i = 0; i < n; ++i) {
        when += 60 + static_cast<time_t>(random() % 20000);
        char time[32];
        std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
        std::string text;
        const int count = 3 + static_cast<int>(random() % 50);
        for (int w = 0; w < count; ++w)
            text += std::string(w ? (random() % 12 == 0 ? "\n" : " ") : "") + words[random() % 16];
        const bool sent = i % 2;
        sqlite3_bind_text(msg, 1, sent ? "+4915100000000" : "+4917012345", -1, SQLITE_STATIC);
        sqlite3_bind_text(msg, 2, sent ? "" : "Ann", -1, SQLITE_STATIC);
        sqlite3_bind_text(msg, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(msg, 4, sent ? "Sentedbox" : "Inbox", -1, SQLITE_STATIC);
        sqlite3_bind_text(msg, 5, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(msg, 6, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(msg, 7, static_cast<int>(text.size()));
        sqlite3_step(msg);
        sqlite3_reset(msg);
        if (sent) {
            sqlite3_bind_text(rec, 1, "+4917012345", -1, SQLITE_STATIC);
            sqlite3_bind_text(rec, 2, "Ann", -1, SQLITE_STATIC);
            sqlite3_bind_int64(rec, 3, sqlite3_last_insert_rowid(db));
            sqlite3_step(rec);
            sqlite3_reset(rec);
        }
    }
    sqlite3_finalize(msg);
    sqlite3_finalize(rec);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

struct Run {
    double seconds = 0;
    double cpu = 0;  // processor time, user and system: what the load of the machine leaves alone
    long peakKb = 0;
    std::string outcome;
};

// Runs `work` in a child process: its wall time, its peak memory, its outcome's text.
Run InChild(const std::function<std::string()>& work) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        const std::string text = work();
        (void)!write(pipeFd[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeFd[1]);
    Run r;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeFd[0], buffer, sizeof buffer)) > 0) r.outcome.append(buffer, static_cast<size_t>(got));
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    SetCodePage("UTF-8");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    const fs::path dir = fs::temp_directory_path() / ("parvox-document-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    DocumentSelection conversation;
    conversation.kind = DocumentKind::Conversation;
    conversation.contactAddress = "+4917012345";
    const DocumentMaker maker{"parvox_document_bench", 1241166600, ""};
    // Wall clock (processor time), the ratio of processor times to the baseline's, peak memory.
    std::printf("%-9s %-24s %-30s %-30s %s\n", "messages", "CSV (baseline)", "PDF", "web page",
                "pages, file sizes");
    for (int n : sizes) {
        const std::string db = (dir / ("db-" + std::to_string(n) + ".smsdb")).string();
        Fill(db, n);
        const std::string pdf = (dir / "out.pdf").string(), html = (dir / "out.html").string();
        const Run csv = InChild([&] {
            CZorbelDoc doc(db);
            return ExportCsv(doc.Db(), (dir / "out.csv").string()).text;
        });
        const Run p = InChild([&] {
            document::EnsureGuiApplication();
            CZorbelDoc doc(db);
            const auto job = document::MakePdfDocumentJob(doc.Db(), pdf, conversation, maker,
                                                          document::Paper::A4);
            return RunDocumentJob(*job, ProgressFn()).text;
        });
        const Run h = InChild([&] {
            CZorbelDoc doc(db);
            const auto job = MakeHtmlDocumentJob(doc.Db(), html, conversation, maker);
            return RunDocumentJob(*job, ProgressFn()).text;
        });
        auto cell = [&](const Run& r) {
            char text[80];
            std::snprintf(text, sizeof text, "%.2f (%.2f) s %.1fx %ld MB", r.seconds, r.cpu,
                          r.cpu / csv.cpu, r.peakKb / 1024);
            return std::string(text);
        };
        char base[80];
        std::snprintf(base, sizeof base, "%.2f (%.2f) s %ld MB", csv.seconds, csv.cpu,
                      csv.peakKb / 1024);
        std::printf("%-9d %-24s %-30s %-30s %s; PDF %.1f MB, page %.1f MB\n", n, base,
                    cell(p).c_str(), cell(h).c_str(), p.outcome.c_str(),
                    static_cast<double>(fs::file_size(pdf)) / 1e6,
                    static_cast<double>(fs::file_size(html)) / 1e6);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
