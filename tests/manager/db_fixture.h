// A fresh message database in a temporary folder, and small helpers to read it back.
#pragma once

#include "manager/database/document.h"
#include "manager/database/sqlite_db.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace parvox::test {

inline void UseBerlinTime() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBerlinTime();
        SetCodePage("UTF-8");
        doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    }
    CSqliteDb& db() { return doc->Db(); }

    int32_t Count(const std::string& sql) {
        int32_t n = -7;
        EXPECT_EQ(SqliteQueryInt(db(), sql, n), 0) << sql << ": " << db().lastError;
        return n;
    }
    // Runs raw SQL straight on the connection (fixtures only).
    void Raw(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db().connection, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        WriteAll(path, bytes);
        return path;
    }

    TempDir dir;
    std::unique_ptr<CZorbelDoc> doc;
};

// Drops every table, view, trigger and index of ours (named pvx_...), as in a file of the first
// version; false when one could not be dropped. A virtual table goes before its own tables,
// which go with it.
inline bool DropOurObjects(CSqliteDb& db) {
    for (const char* type : {"trigger", "view", "table", "index"}) {
        const auto names = SqliteQuery(
            db, std::string("select name from sqlite_master where name like 'pvx%' and type = '") +
                    type + "' order by sql like 'create virtual%' desc");
        if (!names) return false;
        for (const auto& row : *names)
            if (!SqliteExec(db, std::string("drop ") + type + " if exists " + GetText(row, "name")))
                return false;
    }
    return true;
}

// A record as the phone writes it, with a delivery time of the given calendar time.
inline TransferBytes& AddMessage(TransferBytes& b, const std::string& folder, int64_t when,
                                 const std::string& recipients, const std::string& sender,
                                 const std::string& text, uint32_t flags = 1) {
    return b.Record("IPM.SMStext", folder, LowWordOf(when), HighWordOf(when), LowWordOf(when),
                    HighWordOf(when), flags, static_cast<uint32_t>(text.size()), recipients,
                    sender, text);
}

// Registers fail_on(x, bad): an error when x equals bad, else x.
inline void RegisterFailOn(sqlite3* connection) {
    sqlite3_create_function(
        connection, "fail_on", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlite3_value_int64(argv[0]) == sqlite3_value_int64(argv[1])) {
                sqlite3_result_error(ctx, "injected failure", -1);
                return;
            }
            sqlite3_result_value(ctx, argv[0]);
        },
        nullptr, nullptr);
}

}  // namespace parvox::test
