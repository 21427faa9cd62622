// What a database made by an earlier version gets when it first opens: the kept tallies
// (tallies.h) and the search index (search_index.h). The window and `parvox` build them with
// their progress display; a document opened without that builds them itself.
#pragma once

#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"

namespace parvox {

// Whether the tallies or the search index are missing.
bool NeedsPreparing(CSqliteDb& db);

// Builds whichever is missing, each in one transaction; progress runs once from 0 to its total
// over both. Failures are ignored like those of the indexes: the pages then use the plain
// queries, and a search says that the index is missing.
void PrepareDatabase(CSqliteDb& db, const ProgressFn& progress = {});

}  // namespace parvox
