#include "manager/database/search_scratch.h"

#include "manager/database/search_tokenizer.h"

#include <sqlite3.h>

namespace parvox {
namespace {

struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

}  // namespace

ScratchIndex::ScratchIndex() {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !RegisterSearchFunctions(db_) ||
        !Exec("CREATE VIRTUAL TABLE t USING fts5(x, " + SearchTokenizeOption(SearchCodePage()) +
              ")")) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

ScratchIndex::~ScratchIndex() { sqlite3_close(db_); }

bool ScratchIndex::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ScratchIndex::Fill(const std::vector<std::string>& texts) {
    if (!db_ || !Exec("DELETE FROM t")) return false;
    Statement insert(db_, "INSERT INTO t(rowid, x) VALUES(?, ?)");
    if (!insert.stmt) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        sqlite3_bind_int64(insert.stmt, 1, static_cast<sqlite3_int64>(i + 1));
        sqlite3_bind_text(insert.stmt, 2, texts[i].data(), static_cast<int>(texts[i].size()),
                          SQLITE_STATIC);
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) return false;
        sqlite3_reset(insert.stmt);
    }
    return true;
}

std::vector<int64_t> ScratchIndex::Matches(const std::string& match) {
    std::vector<int64_t> rows;
    if (!db_) return rows;
    Statement q(db_, "SELECT rowid FROM t WHERE t MATCH ? ORDER BY rowid");
    if (!q.stmt) return rows;
    sqlite3_bind_text(q.stmt, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
    while (sqlite3_step(q.stmt) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(q.stmt, 0));
    return rows;
}

std::vector<std::pair<int64_t, std::string>> ScratchIndex::Highlight(const std::string& match) {
    std::vector<std::pair<int64_t, std::string>> out;
    if (!db_) return out;
    Statement q(db_, "SELECT rowid, highlight(t, 0, char(1), char(2)) FROM t WHERE t MATCH ?");
    if (!q.stmt) return out;
    sqlite3_bind_text(q.stmt, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
        out.emplace_back(sqlite3_column_int64(q.stmt, 0),
                         text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(q.stmt, 1)))
                              : std::string());
    }
    return out;
}

}  // namespace parvox
