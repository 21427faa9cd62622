/*
 * Answers match questions about a handful of texts with a one-column FTS5 table in a private
 * in-memory database. The constructor takes a database of the same code page from the thread's
 * pool or builds one, Fill puts the texts in, Matches and Highlight query them, and the destructor
 * empties the table and gives the database back or closes it. The pool is thread-local, so an
 * object has to be destroyed on the thread that made it. Without a database, Fill returns false
 * and the queries return nothing.
 */
#include "manager/database/search_scratch.h"

#include "manager/database/search_tokenizer.h"

#include <sqlite3.h>

#include <vector>

namespace parvox {
namespace {

struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

// Scratch databases a thread has made and is not using: making one (a database, its tokenizer
// and table) costs more than a search of a few words, and a search takes two or three.
struct Spare {
    sqlite3* db;
    std::string codePage;
};
struct SparePool {
    std::vector<Spare> spares;
    SparePool() = default;
    SparePool(const SparePool&) = delete;
    SparePool& operator=(const SparePool&) = delete;
    ~SparePool() {
        for (Spare& s : spares) sqlite3_close(s.db);
    }
};
thread_local SparePool pool;
constexpr size_t kMostSpares = 4;
constexpr size_t kMostSpareBytes = 256 * 1024;

}  // namespace

ScratchIndex::ScratchIndex() : codePage_(SearchCodePage()) {
    for (auto it = pool.spares.begin(); it != pool.spares.end(); ++it) {
        // A spare's table was created with its code page in the tokenizer option, so it can only
        // serve texts of that same code page.
        if (it->codePage != codePage_) continue;
        db_ = it->db;
        pool.spares.erase(it);
        return;
    }
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !RegisterSearchFunctions(db_) ||
        !Exec("CREATE VIRTUAL TABLE t USING fts5(x, " + SearchTokenizeOption(codePage_) + ")")) {
        // SQLite can hand out a handle even when the open fails, so it is closed whichever step
        // failed; the null then makes Ok() false.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// filled_ adds up over all Fill calls of this object: two of 150 KiB make 300 KiB, which is over
// the 256 KiB limit, and the database is closed.
ScratchIndex::~ScratchIndex() {
    // An in-memory database keeps the pages it grew to: one that held long texts is let go.
    if (db_ && filled_ <= kMostSpareBytes && pool.spares.size() < kMostSpares &&
        Exec("DELETE FROM t")) {
        pool.spares.push_back({db_, codePage_});
        return;
    }
    sqlite3_close(db_);
}

bool ScratchIndex::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ScratchIndex::Fill(const std::vector<std::string_view>& texts) {
    if (!db_ || !Exec("DELETE FROM t")) return false;
    // The texts are bound without a copy (SQLITE_STATIC), so the views must stay valid until Fill
    // returns, when the statement is finalized.
    Statement insert(db_, "INSERT INTO t(rowid, x) VALUES(?, ?)");
    if (!insert.stmt) return false;
    for (size_t i = 0; i < texts.size(); ++i) {
        filled_ += texts[i].size();
        sqlite3_bind_int64(insert.stmt, 1, static_cast<sqlite3_int64>(i + 1));
        sqlite3_bind_text(insert.stmt, 2, texts[i].data(), static_cast<int>(texts[i].size()),
                          SQLITE_STATIC);
        if (sqlite3_step(insert.stmt) != SQLITE_DONE) return false;
        // A statement that was stepped refuses new bindings until it is reset.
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
    // Unlike Matches, this asks for no order: the rowid in each pair tells which text it is.
    Statement q(db_, "SELECT rowid, highlight(t, 0, char(1), char(2)) FROM t WHERE t MATCH ?");
    if (!q.stmt) return out;
    sqlite3_bind_text(q.stmt, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
    while (sqlite3_step(q.stmt) == SQLITE_ROW) {
        // The text is fetched before its byte count, since the fetch may convert the value and
        // change its length.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
        out.emplace_back(sqlite3_column_int64(q.stmt, 0),
                         text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(q.stmt, 1)))
                              : std::string());
    }
    return out;
}

}  // namespace parvox
