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
    // the indexes are added. A path that cannot be opened (a folder, in a missing folder), or a
    // file that is not a message database (no SQLite file, another program's tables), fails
    // the open and is left as it was: the connection is closed and every later statement
    // fails with the open's message.
    // buildTallies false leaves missing tallies (tallies.h) of an existing file to the caller,
    // to build them with progress, and so the consistency check and its repair (drift.h); a
    // file made here gets them at once.
    explicit CZorbelDoc(const std::string& path = {}, bool buildTallies = true);

    CSqliteDb& Db() { return *m_pDb; }
    const std::string& Path() const { return path_; }
    // Why opening failed, naming the file: "Failed to open database file 'PATH': REASON." or
    // "'PATH' is not a Parvox message database."; nothing when it opened.
    const std::optional<Outcome>& OpenOutcome() const { return openOutcome_; }

private:
    void Fail(std::string text);

    std::string path_;
    std::unique_ptr<CSqliteDb> m_pDb;
    std::optional<Outcome> openOutcome_;
};

}  // namespace parvox
