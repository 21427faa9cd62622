// MMS benchmark: an Android backup of about 1 GB (50,000 sms and 5,000 mms with a picture of
// 100-300 KB each, a tenth of them group conversations) imported and exported again.
//
//   parvox_mms_bench [WORKDIR [SMS MMS]]
//       default WORKDIR: a fresh folder under /tmp; the backup is made once (untimed) and kept.
//
// The import's baseline is reading the same file and decoding its base64 in the same run, with
// the same decoder and 64 KiB reads: what no import can do without. The import and the export
// each run in a child process of their own; their peak RSS is shown. The export's baseline is
// the import. The file is read once before, so that every run finds it in the page cache.
#include "manager/database/document.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/base64.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace parvox;

namespace {

constexpr const char* kOwner = "+4915100000000";

std::string Attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// The backup, written as the apps write it: every tenth message an mms with a SMIL layout, a
// JPEG-like picture of random bytes and a text.
void MakeBackup(const std::string& path, int sms, int mms) {
    File out(path, File::Mode::CreateWrite);
    out.Write(std::string("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"") +
              std::to_string(sms + mms) + "\">\n");
    std::mt19937_64 random(2024);
    int64_t date = 1600000000000;
    std::string picture, text;
    int madeSms = 0, madeMms = 0;
    while (madeSms < sms || madeMms < mms) {
        date += 1000 + static_cast<int64_t>(random() % 600000);
        const std::string contact = "+49170" + std::to_string(1000000 + random() % 500);
        const bool doMms = madeMms < mms && (madeSms >= sms || (madeSms + madeMms) % 11 == 10);
        if (!doMms) {
            const int type = 1 + static_cast<int>(random() % 2);
            out.Write("  <sms protocol=\"0\"" + Attr("address", contact) +
                      Attr("date", std::to_string(date)) + Attr("type", std::to_string(type)) +
                      " subject=\"null\"" +
                      Attr("body", "message " + std::to_string(madeSms) +
                                       ": see you at the station at half past seven, bring the "
                                       "tickets &amp; the umbrella") +
                      " toa=\"null\" sc_toa=\"null\" service_center=\"null\" read=\"1\" "
                      "status=\"-1\" locked=\"0\" date_sent=\"0\" sub_id=\"1\" "
                      "readable_date=\"Sep 13, 2020 2:26:40 PM\" contact_name=\"Contact\" />\n");
            ++madeSms;
            continue;
        }
        const bool group = madeMms % 10 == 0;
        const std::string other = "+49171" + std::to_string(2000000 + random() % 500);
        const int box = 1 + static_cast<int>(random() % 2);
        const std::string name = "IMG_" + std::to_string(madeMms) + ".jpg";
        const size_t bytes = 100 * 1024 + random() % (200 * 1024);
        picture.resize(bytes);
        picture[0] = '\xFF';
        picture[1] = '\xD8';
        for (size_t i = 2; i + 8 <= bytes; i += 8) {
            const uint64_t r = random();
            std::memcpy(&picture[i], &r, 8);
        }
        out.Write("  <mms" + Attr("date", std::to_string(date)) +
                  " ct_t=\"application/vnd.wap.multipart.related\"" +
                  Attr("msg_box", std::to_string(box)) +
                  Attr("address", group ? contact + "~" + other : contact) +
                  " sub=\"null\" read=\"1\" m_type=\"132\" seen=\"1\" locked=\"0\" sub_id=\"1\" "
                  "date_sent=\"0\" readable_date=\"Sep 13, 2020 2:26:40 PM\"" +
                  Attr("contact_name", group ? "Contact, Other" : "Contact") + ">\n    <parts>\n");
        out.Write("      <part seq=\"-1\" ct=\"application/smil\" name=\"null\" chset=\"null\" "
                  "cd=\"null\" fn=\"null\" cid=\"&lt;smil&gt;\" cl=\"smil.xml\" ctt_s=\"null\" "
                  "ctt_t=\"null\" text=\"&lt;smil&gt;&lt;body&gt;&lt;par dur=&quot;5000ms&quot;"
                  "&gt;&lt;img src=&quot;" + name + "&quot;/&gt;&lt;/par&gt;&lt;/body&gt;&lt;/smil"
                  "&gt;\" />\n");
        text.clear();
        Base64Encoder encoder;
        encoder.Feed(picture, text);
        encoder.Finish(text);
        out.Write("      <part seq=\"0\" ct=\"image/jpeg\"" + Attr("name", name) +
                  " chset=\"null\" cd=\"null\" fn=\"null\" cid=\"&lt;image&gt;\"" +
                  Attr("cl", name) + " ctt_s=\"null\" ctt_t=\"null\" text=\"null\" data=\"");
        out.Write(text);
        out.Write(std::string("\" />\n      <part seq=\"1\" ct=\"text/plain\" name=\"null\" "
                              "chset=\"106\" cd=\"null\" fn=\"null\" cid=\"&lt;text_0&gt;\" "
                              "cl=\"text_0.txt\" ctt_s=\"null\" ctt_t=\"null\" text=\"picture ") +
                  std::to_string(madeMms) + "\" />\n    </parts>\n    <addrs>\n");
        const std::string own = "insert-address-token";
        out.Write("      <addr" + Attr("address", box == 1 ? contact : own) +
                  " type=\"137\" charset=\"106\" />\n      <addr" +
                  Attr("address", box == 1 ? own : contact) + " type=\"151\" charset=\"106\" />\n");
        if (group) out.Write("      <addr" + Attr("address", other) + " type=\"151\" charset=\"106\" />\n");
        out.Write(std::string("    </addrs>\n  </mms>\n"));
        ++madeMms;
    }
    out.Write(std::string("</smses>\n"));
    out.Close();
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: the file read in 64 KiB pieces and every data value decoded; with `store`
// given, the decoded bytes are handed to it as they come (a value's end as an empty piece).
uint64_t ReadAndDecode(const std::string& path,
                       const std::function<void(std::string_view)>& store = {}) {
    File in(path, File::Mode::Read);
    std::vector<char> buffer(64 * 1024);
    static constexpr std::string_view kOpen = "data=\"";
    std::string carry, decoded;
    Base64Decoder decoder;
    bool inData = false;
    uint64_t bytes = 0;
    for (size_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) {
        std::string_view piece(buffer.data(), n);
        std::string joined;
        if (!carry.empty()) {  // an opening "data=\"" may be cut between two pieces
            joined = carry + std::string(piece);
            piece = joined;
            carry.clear();
        }
        while (!piece.empty()) {
            if (inData) {
                const size_t end = piece.find('"');
                decoded.clear();
                decoder.Feed(piece.substr(0, end), decoded);
                bytes += decoded.size();
                if (store && !decoded.empty()) store(decoded);
                if (end == std::string_view::npos) break;
                decoded.clear();
                decoder.Finish(decoded);
                bytes += decoded.size();
                if (store) {
                    if (!decoded.empty()) store(decoded);
                    store({});
                }
                decoder = Base64Decoder();
                inData = false;
                piece.remove_prefix(end + 1);
                continue;
            }
            const size_t at = piece.find(kOpen);
            if (at == std::string_view::npos) {
                carry = std::string(piece.substr(piece.size() - std::min(piece.size(), kOpen.size() - 1)));
                break;
            }
            inData = true;
            piece.remove_prefix(at + kOpen.size());
        }
    }
    return bytes;
}

// The second baseline: the same, and the decoded bytes inserted into a bare table of a new
// database (same page size and cache as the import's) in rows of 256 KiB, by one prepared
// statement in one transaction: what storing the bytes in SQLite costs.
double ReadDecodeAndInsert(const std::string& xml, const std::string& db) {
    fs::remove(db);
    sqlite3* c = nullptr;
    sqlite3_open(db.c_str(), &c);
    sqlite3_exec(c, "PRAGMA page_size = 4096; PRAGMA cache_size = -16384; CREATE TABLE chunk("
                    "id INTEGER PRIMARY KEY, part INTEGER NOT NULL, bytes BLOB NOT NULL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(c, "INSERT INTO chunk(part, bytes) VALUES(?1, ?2)", -1, &insert, nullptr);
    std::string buffer;
    int64_t part = 0;
    auto flush = [&] {
        sqlite3_bind_int64(insert, 1, part);
        sqlite3_bind_blob(insert, 2, buffer.data(), static_cast<int>(buffer.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        buffer.clear();
    };
    const double s = Seconds([&] {
        ReadAndDecode(xml, [&](std::string_view bytes) {
            if (bytes.empty()) {
                if (!buffer.empty()) flush();
                ++part;
                return;
            }
            buffer.append(bytes);
            if (buffer.size() >= 256 * 1024) flush();
        });
        sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(insert);
    sqlite3_close(c);
    return s;
}

struct ChildResult {
    double seconds = -1;
    double cpuSeconds = 0;  // the child's whole life, opening the database included
    long peakKb = 0;
};

double CpuSeconds(const struct rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs work in a child process: its time (through a pipe; negative for a failure) and the
// child's peak RSS.
ChildResult InChild(const std::function<double()>& work) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double s = work();
        (void)!write(fds[1], &s, sizeof s);
        _exit(0);
    }
    close(fds[1]);
    ChildResult r;
    if (read(fds[0], &r.seconds, sizeof r.seconds) != static_cast<ssize_t>(sizeof r.seconds))
        r.seconds = -1;
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.peakKb = usage.ru_maxrss;
    r.cpuSeconds = CpuSeconds(usage);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    SetCodePage("UTF-8");
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "parvox-mms-bench";
    const int sms = argc > 3 ? std::atoi(argv[2]) : 50000;
    const int mms = argc > 3 ? std::atoi(argv[3]) : 5000;
    fs::create_directories(dir);
    const std::string xml = (dir / ("backup-" + std::to_string(sms) + "-" + std::to_string(mms) + ".xml")).string();
    if (!fs::exists(xml)) {
        std::printf("making %s ...\n", xml.c_str());
        MakeBackup(xml, sms, mms);
    }
    std::printf("backup: %d sms, %d mms, %.0f MB\n", sms, mms, fs::file_size(xml) / 1e6);

    ReadAndDecode(xml);  // into the page cache
    uint64_t decoded = 0;
    struct rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    const double baseline = Seconds([&] { decoded = ReadAndDecode(xml); });
    getrusage(RUSAGE_SELF, &after);
    const double baselineCpu = CpuSeconds(after) - CpuSeconds(before);
    std::printf("baseline: read and decode %.0f MB of parts: %.2f s (processor %.2f s)\n",
                decoded / 1e6, baseline, baselineCpu);
    const std::string bare = (dir / "bare.sqlite").string();
    const ChildResult stored = InChild([&] { return ReadDecodeAndInsert(xml, bare); });
    std::printf("second baseline: the same, and the bytes inserted in 256 KiB rows by plain "
                "SQLite: %.2f s, processor %.2f s\n",
                stored.seconds, stored.cpuSeconds);
    fs::remove(bare);

    const std::string db = (dir / "bench.smsdb").string();
    fs::remove(db);
    std::string summary;
    const ChildResult import = InChild([&] {
        CZorbelDoc doc(db);
        Outcome o;
        const double s = Seconds([&] { o = ImportAndroidXml(doc.Db(), xml, {kOwner}); });
        std::printf("  %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
    std::printf("import into an empty database: %.2f s (%.2fx the baseline, %.2fx the second), "
                "processor %.2f s (%.2fx, %.2fx), peak %ld MB, database %.0f MB\n",
                import.seconds, import.seconds / baseline, import.seconds / stored.seconds,
                import.cpuSeconds, import.cpuSeconds / baselineCpu,
                import.cpuSeconds / stored.cpuSeconds, import.peakKb / 1024,
                fs::file_size(db) / 1e6);

    const ChildResult again = InChild([&] {
        CZorbelDoc doc(db);
        Outcome o;
        const double s = Seconds([&] { o = ImportAndroidXml(doc.Db(), xml, {kOwner}); });
        std::printf("  %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
    std::printf("import again (every message already stored): %.2f s, processor %.2f s, peak "
                "%ld MB\n",
                again.seconds, again.cpuSeconds, again.peakKb / 1024);

    const std::string out = (dir / "export.xml").string();
    const ChildResult exported = InChild([&] {
        CZorbelDoc doc(db);
        Outcome o;
        const double s = Seconds([&] { o = ExportAndroidXml(doc.Db(), out); });
        std::printf("  %s\n", o.text.c_str());
        return o.error ? -1.0 : s;
    });
    std::printf("XML export: %.2f s (%.2fx the import), processor %.2f s (%.2fx), peak %ld MB, "
                "file %.0f MB\n",
                exported.seconds, exported.seconds / import.seconds, exported.cpuSeconds,
                exported.cpuSeconds / import.cpuSeconds, exported.peakKb / 1024,
                fs::file_size(out) / 1e6);
    uint64_t back = 0;
    ReadAndDecode(out);
    back = ReadAndDecode(out);
    std::printf("the export's parts decode to %.0f MB (%s the backup's)\n", back / 1e6,
                back == decoded ? "the same as" : "NOT");
    return import.seconds < 0 || exported.seconds < 0 || back != decoded ? 1 : 0;
}
