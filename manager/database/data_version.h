// Noticing changes that other programs made to the database: SQLite's data version of a
// connection moves whenever another connection (a `parvox import`, a second window) commits to
// the file, and never for the connection's own commits.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <optional>

namespace parvox {

// The data version the connection sees now, or nothing when it cannot be read at once (another
// program holds the file's write lock for its commit: this never waits for it).
std::optional<int32_t> ReadDataVersion(CSqliteDb& db);

// The last data version seen by one watcher of a connection.
struct DataVersionWatch {
    std::optional<int32_t> seen;
};

// Whether another connection committed since the watch last looked; remembers what it saw. The
// first look, and a look that cannot read the version, report no change.
bool ChangedElsewhere(CSqliteDb& db, DataVersionWatch& watch);

}  // namespace parvox
