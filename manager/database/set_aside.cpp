/*
 * Helpers for bulk writes inside an SQLite transaction: reading the highest keys, sorting with a
 * small page cache, and running statements as one group. Where cleanup statements follow the
 * caller's work, the connection's last error is saved and put back, so the caller sees its own
 * failure.
 */
#include "manager/database/set_aside.h"

#include <sqlite3.h>

namespace parvox {

bool InOwnTransaction(const CSqliteDb& db) {
    return db.transactionDepth > 0 && !sqlite3_get_autocommit(db.connection);
}

std::optional<int64_t> HighestKey(CSqliteDb& db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.connection, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<int64_t> key;
    if (sqlite3_step(stmt) == SQLITE_ROW) key = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return key;
}

std::optional<AddedAbove> HighestKeys(CSqliteDb& db) {
    const auto message = HighestKey(db, kHighestMessageSql);
    const auto recipient = HighestKey(db, "select coalesce(max(MsgRecID), 0) from MsgRec");
    if (!message || !recipient) return std::nullopt;
    return AddedAbove{*message, *recipient};
}

bool WithSmallSortRuns(CSqliteDb& db, const std::function<bool()>& sorts) {
    const std::string keep = db.lastError;
    int32_t cache = 0;
    const bool known = SqliteQueryInt(db, "PRAGMA cache_size", cache) == 0;
    // A negative cache_size counts KiB, not pages: 4096 KiB is 4 MiB.
    if (known) SqliteExec(db, "PRAGMA cache_size = -4096");
    db.lastError = keep;
    const bool sorted = sorts();
    if (known) {
        const std::string error = db.lastError;
        SqliteExec(db, "PRAGMA cache_size = " + std::to_string(cache));
        db.lastError = error;
    }
    return sorted;
}

bool RunAllOrNothing(CSqliteDb& db, const std::vector<std::string>& steps) {
    if (!SqliteExec(db, "SAVEPOINT pvx_all_or_nothing")) return false;
    bool ok = true;
    for (const std::string& step : steps)
        if (!(ok = SqliteExec(db, step))) break;
    if (ok && SqliteExec(db, "RELEASE pvx_all_or_nothing")) return true;
    const std::string error = db.lastError;
    // ROLLBACK TO undoes the statements but leaves the savepoint open; the RELEASE after it closes
    // it, and ends the transaction if the savepoint began one.
    SqliteExec(db, "ROLLBACK TO pvx_all_or_nothing");
    SqliteExec(db, "RELEASE pvx_all_or_nothing");
    db.lastError = error;
    return false;
}

}  // namespace parvox
