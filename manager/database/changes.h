// What the commands that change messages share: all of a command's changes go in one group,
// which either commits whole or leaves the database as it was, with one message saying why.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <functional>

namespace parvox {

// "Error occurred, %s" with the database's error text; a database that another program held
// past the wait gets the busy text instead of SQLite's "database is locked".
Outcome ErrorOccurred(const CSqliteDb& db);

// Runs `change` inside one transaction. `change` returns false at its first failed statement,
// which leaves the reason in the connection's last error. Nothing when the group committed;
// otherwise one "Error occurred, %s" and the database as before: a begin that fails (the
// database busy, read-only) runs nothing, a failed statement or commit rolls the group back.
Outcomes ChangeAllOrNothing(CSqliteDb& db, const std::function<bool()>& change);

}  // namespace parvox
