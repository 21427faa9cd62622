// The open message database of the PC program: finds or creates the file, opens it and keeps the
// connection for the life of the object.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <memory>
#include <optional>
#include <string>

namespace parvox {

class CZorbelDoc {
public:
    // path: the database file (empty: the default location). A missing file is created empty;
    // the indexes are added. A file that is not a database still "opens": SQLite reads it only
    // on first use, and that use reports SQLite's error.
    // buildTallies false leaves missing tallies (tallies.h) to the caller, to build them with
    // progress.
    explicit CZorbelDoc(const std::string& path = {}, bool buildTallies = true);

    CSqliteDb& Db() { return *m_pDb; }
    const std::string& Path() const { return path_; }
    // "Failed to open database file." when opening failed; nothing otherwise.
    const std::optional<Outcome>& OpenOutcome() const { return openOutcome_; }

private:
    std::string path_;
    std::unique_ptr<CSqliteDb> m_pDb;
    std::optional<Outcome> openOutcome_;
};

}  // namespace parvox
