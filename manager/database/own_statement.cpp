/*
 * Carries one SQLite statement through prepare, bind, step and reset. A failed bind or query step
 * sets failed_, which blocks further steps until Reset, so a chain of binds needs no check of its
 * own: Run or Row returns false. If preparing failed, stmt_ stays null, binds do nothing and Reset
 * leaves failed_ set.
 */
#include "manager/database/own_statement.h"

#include <sqlite3.h>

namespace parvox {
namespace {
void StoreError(CSqliteDb& db) {
    db.lastError = db.connection ? sqlite3_errmsg(db.connection) : "no database is open";
}
}  // namespace

OwnStatement::OwnStatement(CSqliteDb& db, const char* sql) : db_(db) {
    if (!db.connection) {
        // An error text already there is kept, as it may tell why there is no connection.
        if (db.lastError.empty()) db.lastError = "no database is open";
        failed_ = true;
        return;
    }
    if (sqlite3_prepare_v2(db.connection, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        StoreError(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

OwnStatement::~OwnStatement() { sqlite3_finalize(stmt_); }

// Keeps the text of the first failed bind; later ones do not overwrite it.
bool OwnStatement::Bound(int rc) {
    if (rc != SQLITE_OK && !failed_) {
        StoreError(db_);
        failed_ = true;
    }
    return rc == SQLITE_OK;
}

OwnStatement& OwnStatement::Int64(int index, int64_t value) {
    if (stmt_) Bound(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

OwnStatement& OwnStatement::Text(int index, std::string_view value) {
    if (stmt_)
        Bound(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_STATIC,
                                  SQLITE_UTF8));
    return *this;
}

OwnStatement& OwnStatement::Blob(int index, std::string_view bytes) {
    // A zero-length blob is bound as one, not as NULL: sqlite3_bind_blob64 with a null pointer
    // would make it NULL.
    static const char kNone = 0;
    if (stmt_)
        Bound(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kNone : bytes.data(),
                                  bytes.size(), SQLITE_STATIC));
    return *this;
}

OwnStatement& OwnStatement::Null(int index) {
    if (stmt_) Bound(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool OwnStatement::Run() {
    if (!stmt_) return false;
    const bool bound = !failed_;
    // After a failed bind the statement is not stepped, or it would run with that parameter unset.
    const int rc = bound ? sqlite3_step(stmt_) : SQLITE_MISUSE;
    // The error text is taken before Reset, whose SQLite calls may change it. A returned row also
    // counts as a failure here.
    if (bound && rc != SQLITE_DONE) StoreError(db_);
    Reset();
    return bound && rc == SQLITE_DONE;
}

bool OwnStatement::Row() {
    if (!stmt_ || failed_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        StoreError(db_);
        failed_ = true;
    }
    return false;
}

// Drops the pointers to the caller's texts and blobs, and clears failed_ too, so Failed() has to
// be asked before this.
void OwnStatement::Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

int64_t OwnStatement::ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view OwnStatement::ColumnText(int column) const {
    // The text is fetched before its length, since fetching may convert the value and change its
    // byte count. The view points into SQLite's memory and ends with the next step or reset.
    const auto* p = sqlite3_column_text(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n))
             : std::string_view();
}

std::string_view OwnStatement::ColumnBlob(int column) const {
    // SQLite gives a null pointer for a zero-length blob too; ColumnIsNull tells it from NULL.
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n))
             : std::string_view();
}

bool OwnStatement::ColumnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace parvox
