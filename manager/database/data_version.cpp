#include "manager/database/data_version.h"

#include <sqlite3.h>

namespace parvox {

std::optional<int32_t> ReadDataVersion(CSqliteDb& db) {
    if (!db.connection) return std::nullopt;
    // Reading the version takes a read lock. During another program's long commit that lock
    // would only come after the busy wait, and the window asks on every activation: ask once,
    // without waiting, and leave the statement's wait as it was.
    sqlite3_busy_timeout(db.connection, 0);
    int32_t version = 0;
    const int rc = SqliteQueryInt(db, "PRAGMA data_version", version);
    sqlite3_busy_timeout(db.connection, BusyTimeoutMs());
    if (rc != 0) return std::nullopt;
    return version;
}

bool ChangedElsewhere(CSqliteDb& db, DataVersionWatch& watch) {
    const std::optional<int32_t> now = ReadDataVersion(db);
    if (!now) return false;
    const bool changed = watch.seen && *watch.seen != *now;
    watch.seen = now;
    return changed;
}

}  // namespace parvox
