// A message database in a temporary folder with rows written straight into its tables (so the
// reader is checked against rows it did not write), and the tools that read a made document
// back as a person's programs would: pdftotext, pdfinfo, pdffonts and tidy.
#pragma once

#include "manager/database/document.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/document_job.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace parvox::test {

struct Person {
    std::string address, name;
};

// The standard output of a command line, and its exit status.
inline std::pair<int, std::string> Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, out};
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// pdftotext's reading of a PDF (layout kept, so that a line reads as the page shows it).
inline std::string PdfText(const std::string& path) {
    return Capture("pdftotext -layout -enc UTF-8 " + Quoted(path) + " - 2>&1").second;
}
inline std::string PdfInfo(const std::string& path) {
    return Capture("pdfinfo -enc UTF-8 " + Quoted(path) + " 2>&1").second;
}

// Whether each text occurs after the one before it.
inline ::testing::AssertionResult InOrder(const std::string& haystack,
                                          const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
        const size_t found = haystack.find(t, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "'" << t << "' is missing after offset " << at << " of:\n"
                   << haystack.substr(0, 3000);
        at = found + t.size();
    }
    return ::testing::AssertionSuccess();
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        SetCodePage("UTF-8");
        doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    }
    CSqliteDb& db() { return doc->Db(); }

    // A message row as the phone's import writes it: delivery time text "YYYY-MM-DD hh:mm:ss".
    int64_t Add(const std::string& folder, const Person& from, const std::string& text,
                const std::string& when, const std::vector<Person>& to = {}) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db().connection,
                                     "insert into SMSMsg (SendAddress, Sender, Subject, MsgClass, "
                                     "Folder, MTime, DTime, MsgFlag, MsgSize) values (?, ?, ?, "
                                     "'IPM.SMStext', ?, ?, ?, 1, ?)",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        auto text16 = [&](int i, const std::string& v) {
            if (v.empty()) sqlite3_bind_null(st, i);
            else sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
        };
        text16(1, from.address);
        text16(2, from.name);
        text16(3, text);
        text16(4, folder);
        text16(5, when);
        text16(6, when);
        sqlite3_bind_int(st, 7, static_cast<int>(text.size()));
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db().connection);
        sqlite3_finalize(st);
        const int64_t id = sqlite3_last_insert_rowid(db().connection);
        for (const Person& p : to) {
            EXPECT_EQ(sqlite3_prepare_v2(db().connection,
                                         "insert into MsgRec (RecAddress, RecName, RecFlag, MsgID) "
                                         "values (?, ?, 1, ?)",
                                         -1, &st, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text(st, 1, p.address.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, id);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        return id;
    }

    static Outcome Run(DocumentJob& job) {
        TaskProgress progress;
        return RunDocumentJob(job, progress);
    }

    DocumentMaker maker{"Parvox Test 1.0", 1241166600, "Ann Author"};
    TempDir dir;
    std::unique_ptr<CZorbelDoc> doc;
};

inline const Person kAnn{"+4917012345", "Ann"};
inline const Person kMe{"+4915199999", ""};

}  // namespace parvox::test
