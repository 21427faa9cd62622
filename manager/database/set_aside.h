// What the bulk writers share that set row triggers aside inside their caller's transaction (the
// tallies' and the search index's): whether the transaction is the caller's own, the highest keys
// before the writes, and running a group of statements all or nothing.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// Brings what a bulk writer keeps beside the message tables (the tallies, the search index) up to
// date with the rows added so far, so that a long import can do it a part at a time while those
// rows are still in the page cache. False on a failure (error text in the connection); the caller
// then rolls back.
using CatchUpFn = std::function<bool()>;

// Whether a transaction this program began is open on the connection: only then is a set-aside
// invisible to everyone else and undone by a failure.
bool InOwnTransaction(const CSqliteDb& db);

// The single integer a query gives (a table's highest key: "select coalesce(max(Key), 0) from
// T"), or nothing on a failure.
std::optional<int64_t> HighestKey(CSqliteDb& db, const char* sql);
inline constexpr const char* kHighestMessageSql = "select coalesce(max(MsgID), 0) from SMSMsg";

// The highest message and recipient keys: the rows a bulk writer adds after they were taken are
// those above them (both keys only grow). Nothing on a failure.
struct AddedAbove {
    int64_t message = 0;
    int64_t recipient = 0;
};
std::optional<AddedAbove> HighestKeys(CSqliteDb& db);

// Runs `sorts` (statements that sort a whole table, such as CREATE INDEX) with a page cache of
// 4 MiB, then gives the connection its cache back. SQLite's sorter sorts runs of up to the cache's
// size in memory and merges them: runs that fit the processor's caches sort a million rows about
// half again as fast as runs of the import's 64 MiB. Returns what sorts returned.
bool WithSmallSortRuns(CSqliteDb& db, const std::function<bool()>& sorts);

// Runs the statements as one group through a savepoint (inside the caller's transaction, or as
// one of its own): all of them, or none with the failing statement's error in last error.
bool RunAllOrNothing(CSqliteDb& db, const std::vector<std::string>& steps);

}  // namespace parvox
