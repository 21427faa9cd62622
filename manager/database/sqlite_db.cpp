#include "manager/database/sqlite_db.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace parvox {

CSqliteDb::~CSqliteDb() { Close(); }

void CSqliteDb::Close() {
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    statements.clear();
    if (connection) {
        sqlite3_close(connection);
        connection = nullptr;
    }
}

CSqliteParam CSqliteParam::Double(double x) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Double);
    p.v.d = x;
    return p;
}
CSqliteParam CSqliteParam::Int(int32_t x) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Int);
    p.v.i = x;
    return p;
}
CSqliteParam CSqliteParam::Int64(int64_t x) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Int64);
    p.v.i64 = x;
    return p;
}
CSqliteParam CSqliteParam::Null() { return CSqliteParam{}; }
CSqliteParam CSqliteParam::Text(const char* zeroTerminated) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Text);
    p.v.text = zeroTerminated;
    p.textLength = std::strlen(zeroTerminated);
    return p;
}
CSqliteParam CSqliteParam::Text(const std::string& s) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Text);
    p.v.text = s.data();
    p.textLength = s.size();
    return p;
}
CSqliteParam CSqliteParam::Text16(const char16_t* zeroTerminated) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Text16);
    p.v.text16 = zeroTerminated;
    return p;
}
CSqliteParam CSqliteParam::Value(const sqlite3_value* value) {
    CSqliteParam p;
    p.tag = static_cast<int32_t>(ParamTag::Value);
    p.v.value = value;
    return p;
}
CSqliteParam CSqliteParam::TextOrNull(const std::string& s) {
    return s.empty() ? Null() : Text(s);
}
CSqliteParam CSqliteParam::IntOrNull(int32_t x) { return x == 0 ? Null() : Int(x); }
CSqliteParam CSqliteParam::Word(uint32_t w) {
    return Int64(static_cast<int64_t>(static_cast<int32_t>(w)));
}
CSqliteParam CSqliteParam::Tagged(int32_t tag) {
    CSqliteParam p;
    p.tag = tag;
    return p;
}

const CSqliteValue* CSqliteRow::Find(const std::string& name) const {
    const auto it = columns_->find(name);
    if (it == columns_->end() || !present_[it->second]) return nullptr;
    return &values_[it->second];
}

namespace {

std::atomic<int> busyTimeoutMs{kBusyTimeoutMs};

void StoreError(CSqliteDb& db) {
    db.lastError = db.connection ? sqlite3_errmsg(db.connection) : "out of memory";
    db.lastErrorCode = db.connection ? sqlite3_extended_errcode(db.connection) : SQLITE_NOMEM;
    // The failure that made SQLite end the group's transaction is the one the group reports.
    if (db.transactionDepth > 0 && db.connection && sqlite3_get_autocommit(db.connection) &&
        db.lostError.empty()) {
        db.lostError = db.lastError;
        db.lostErrorCode = db.lastErrorCode;
    }
}

// Whether SQLite has ended the transaction of an open group; the group's statements then fail
// with the failure that ended it (see BeginTransaction).
bool TransactionLost(CSqliteDb& db) {
    if (db.transactionDepth == 0 || !db.connection || !sqlite3_get_autocommit(db.connection))
        return false;
    if (db.lostError.empty()) {
        // Ended by a statement that did not come through here.
        db.lostError = "the transaction was ended by an earlier failure";
        db.lostErrorCode = SQLITE_ABORT;
    }
    db.lastError = db.lostError;
    db.lastErrorCode = db.lostErrorCode;
    return true;
}

// A prepared statement borrowed from the connection's cache for one operation; handing it back
// resets it and clears its bindings, so bound texts are never referred to afterwards.
class Statement {
public:
    Statement(CSqliteDb& db, const std::string& sql) {
        if (!db.connection) {
            // Closed after a failed open: every statement fails with the reason the open gave.
            if (db.lastError.empty()) db.lastError = "no database is open";
            return;
        }
        if (TransactionLost(db)) return;
        auto it = db.statements.find(sql);
        if (it != db.statements.end()) {
            stmt_ = it->second;
            return;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.connection, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            StoreError(db);
            sqlite3_finalize(stmt);
            return;
        }
        if (!stmt) {  // an empty statement: nothing to cache, nothing to run
            db.lastError = "not an error";
            return;
        }
        db.statements.emplace(sql, stmt);
        stmt_ = stmt;
    }
    ~Statement() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool Bind(CSqliteDb& db, sqlite3_stmt* stmt, CSqliteParams& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        CSqliteParam& p = params[i];
        p.position = static_cast<int32_t>(i + 1);
        int rc = SQLITE_OK;
        switch (static_cast<ParamTag>(p.tag)) {
            case ParamTag::Double: rc = sqlite3_bind_double(stmt, p.position, p.v.d); break;
            case ParamTag::Int: rc = sqlite3_bind_int(stmt, p.position, p.v.i); break;
            case ParamTag::Int64: rc = sqlite3_bind_int64(stmt, p.position, p.v.i64); break;
            case ParamTag::Null: rc = sqlite3_bind_null(stmt, p.position); break;
            case ParamTag::Text:
                rc = sqlite3_bind_text64(stmt, p.position, p.v.text,
                                         static_cast<sqlite3_uint64>(p.textLength), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            case ParamTag::Text16:
                rc = sqlite3_bind_text16(stmt, p.position, p.v.text16, -1, SQLITE_STATIC);
                break;
            case ParamTag::Value: rc = sqlite3_bind_value(stmt, p.position, p.v.value); break;
            default: break;  // an unknown tag binds nothing; the parameter stays NULL
        }
        if (rc != SQLITE_OK) {
            StoreError(db);
            return false;
        }
    }
    return true;
}

}  // namespace

void OpenDatabase(CSqliteDb& db, const std::string& path) {
    db.Close();
    db.openFailed = 0;
    db.transactionDepth = 0;
    if (sqlite3_open(path.c_str(), &db.connection) != SQLITE_OK) {
        StoreError(db);
        db.openFailed = 1;
        return;
    }
    // Another program (a second window, a script running parvox) may hold the file for a
    // moment; wait for it rather than fail at once.
    sqlite3_busy_timeout(db.connection, busyTimeoutMs.load());
}

void SetBusyTimeoutMs(int ms) { busyTimeoutMs.store(ms); }
int BusyTimeoutMs() { return busyTimeoutMs.load(); }

int SqliteExec(CSqliteDb& db, const std::string& sql, CSqliteParams params) {
    Statement stmt(db, sql);
    if (!stmt || !Bind(db, stmt.get(), params)) return 0;
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
        StoreError(db);
        return 0;
    }
    return 1;
}

int SqliteChanges(const CSqliteDb& db) { return sqlite3_changes(db.connection); }

namespace {

// The column names of a statement, shared by all its rows.
std::shared_ptr<const CSqliteRow::Columns> ColumnsOf(sqlite3_stmt* s) {
    auto columns = std::make_shared<CSqliteRow::Columns>();
    const int columnCount = sqlite3_column_count(s);
    for (int c = 0; c < columnCount; ++c) {
        const char* name = sqlite3_column_name(s, c);
        (*columns)[name ? name : ""] = static_cast<size_t>(c);  // a later column of the same
                                                                 // name replaces an earlier one
    }
    return columns;
}

CSqliteRow RowOf(sqlite3_stmt* s, const std::shared_ptr<const CSqliteRow::Columns>& columns) {
    const int columnCount = sqlite3_column_count(s);
    std::vector<CSqliteValue> values(static_cast<size_t>(columnCount));
    std::vector<bool> present(static_cast<size_t>(columnCount), true);
    for (int c = 0; c < columnCount; ++c) {
        auto& v = values[static_cast<size_t>(c)];
        switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                v = static_cast<int64_t>(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT: v = sqlite3_column_double(s, c); break;
            case SQLITE_TEXT: {
                // All the bytes, as they were bound: a zero byte does not end the text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                const int bytes = sqlite3_column_bytes(s, c);
                v = text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
                break;
            }
            case SQLITE_NULL: break;
            default: present[static_cast<size_t>(c)] = false; break;  // BLOB: no entry
        }
    }
    return CSqliteRow(columns, std::move(values), std::move(present));
}

}  // namespace

std::unique_ptr<CSqliteList> SqliteQuery(CSqliteDb& db, const std::string& sql,
                                         CSqliteParams params) {
    auto list = std::make_unique<CSqliteList>();
    if (!SqliteForEachRow(db, sql, std::move(params), [&](const CSqliteRow& row) {
            list->push_back(row);
            return true;
        }))
        return nullptr;
    return list;
}

int SqliteForEachRow(CSqliteDb& db, const std::string& sql, CSqliteParams params,
                     const std::function<bool(const CSqliteRow&)>& visit) {
    Statement stmt(db, sql);
    if (!stmt || !Bind(db, stmt.get(), params)) return 0;
    sqlite3_stmt* s = stmt.get();
    const auto columns = ColumnsOf(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!visit(RowOf(s, columns))) return 1;
    }
    if (rc != SQLITE_DONE) {
        StoreError(db);
        return 0;
    }
    return 1;
}

int SqliteQueryInt64(CSqliteDb& db, const std::string& sql, int64_t& out, CSqliteParams params) {
    Statement stmt(db, sql);
    if (!stmt || !Bind(db, stmt.get(), params)) return -1;
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        StoreError(db);
        return -1;
    }
    if (rc == SQLITE_DONE || sqlite3_column_type(stmt.get(), 0) == SQLITE_NULL) return 1;
    out = sqlite3_column_int64(stmt.get(), 0);
    return 0;
}

int SqliteQueryInt(CSqliteDb& db, const std::string& sql, int32_t& out, CSqliteParams params) {
    int64_t wide = 0;
    const int rc = SqliteQueryInt64(db, sql, wide, std::move(params));
    if (rc == 0) out = static_cast<int32_t>(static_cast<uint32_t>(wide));
    return rc;
}

bool BeginTransaction(CSqliteDb& db) {
    if (db.transactionDepth > 0) {
        ++db.transactionDepth;
        return true;
    }
    // IMMEDIATE: every transaction here writes. A deferred one that reads first and writes
    // later can meet another writer in a deadlock that no waiting resolves (SQLite then fails
    // it at once); taking the write lock at the start lets the busy timeout work.
    db.lostError.clear();
    db.lostErrorCode = 0;
    if (!SqliteExec(db, "BEGIN IMMEDIATE TRANSACTION")) return false;
    db.transactionDepth = 1;
    return true;
}

void CommitTransaction(CSqliteDb& db) {
    if (db.transactionDepth == 1) {
        // A lost transaction fails here with its reason (the statement does not run).
        if (SqliteExec(db, kCommitSql)) db.transactionDepth = 0;
    } else if (db.transactionDepth > 1) {
        --db.transactionDepth;
    }
}

bool IsBusy(const CSqliteDb& db) {
    if (!db.connection) return false;
    const int code = sqlite3_errcode(db.connection) & 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool IsDiskFull(const CSqliteDb& db) { return (db.lastErrorCode & 0xFF) == SQLITE_FULL; }

bool RollbackTransaction(CSqliteDb& db) {
    if (db.transactionDepth == 0) return false;
    if (db.connection && sqlite3_get_autocommit(db.connection)) {
        // SQLite has undone the transaction itself; what the failure said stays the last error.
        db.transactionDepth = 0;
        db.lostError.clear();
        db.lostErrorCode = 0;
        return true;
    }
    if (!SqliteExec(db, kRollbackSql)) return false;
    db.transactionDepth = 0;
    return true;
}

std::string GetText(const CSqliteRow& row, const std::string& column) {
    const CSqliteValue* v = row.Find(column);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

int32_t GetInt(const CSqliteRow& row, const std::string& column) {
    return static_cast<int32_t>(static_cast<uint32_t>(GetInt64(row, column)));
}

int64_t GetInt64(const CSqliteRow& row, const std::string& column) {
    const CSqliteValue* v = row.Find(column);
    if (!v) return 0;
    if (const auto* i = std::get_if<int64_t>(v)) return *i;
    return 0;
}

bool IsNull(const CSqliteRow& row, const std::string& column) {
    const CSqliteValue* v = row.Find(column);
    return !v || std::holds_alternative<std::monostate>(*v);
}

}  // namespace parvox
