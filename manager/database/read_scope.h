// One read transaction over a group of queries (a page with its recipients, the tree): SQLite
// otherwise takes and drops its file lock and checks the file for changes around every
// statement, which costs more than the queries of a page themselves. Inside a transaction that
// is already open (an import, a change group) it does nothing.
#pragma once

#include "manager/database/sqlite_db.h"

namespace parvox {

class ReadScope {
public:
    explicit ReadScope(CSqliteDb& db);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    CSqliteDb& db_;
    bool open_ = false;
};

}  // namespace parvox
