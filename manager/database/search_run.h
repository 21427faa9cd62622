// Counting and paging a prepared search (search.h) over the index (search_index.h). Only reads:
// the changes the triggers recorded that the index has not taken in yet (another program's, on a
// file this program cannot or does not write now) are read beside the index, so that the answer
// is the messages' as they stand. When more are waiting than a search reads beside it
// (kMostWaitingChanges), the answer is the index's and is said to be possibly out of date.
//
// A word that matches many people (`49` in a phone book of German numbers) finds their messages
// through the message tables' indexes, not through an expression naming each person.
// One connection, one thread at a time.
#pragma once

#include "manager/database/search.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace parvox {

// The most waiting changes (recorded changes and new people) a search reads beside the index.
inline constexpr int64_t kMostWaitingChanges = 10000;

// What a stale answer says beside its count.
inline constexpr const char* kSearchMayBeStale =
    "The search index has not yet taken in all changes another program made to the messages "
    "(too many to read beside it): these results may be out of date until this program next "
    "changes the database.";

// The matches of a search of many people, gathered by one count or page and kept for the next
// ones on the same connection while the database stays as it was (no other program committed,
// this connection changed no row). Owned by the caller of one search; one thread at a time.
struct SearchCache {
    const void* search = nullptr;  // the PreparedSearch gathered for
    const void* connection = nullptr;
    int64_t version = -1, changes = -1;
    bool stale = false;
    std::shared_ptr<const std::vector<int64_t>> keys;  // ascending
};

// The number of messages the search finds: 0 with the count, -1 on a failure (reason in the
// connection's last error). `stale`, when given, tells whether the answer may be out of date.
int CountPreparedSearch(CSqliteDb& db, const PreparedSearch& search, int32_t& count,
                        bool* stale = nullptr, SearchCache* cache = nullptr);

// One page of the results, as SearchPageRows (search.h) gives it.
std::unique_ptr<CSqliteList> PreparedSearchPageRows(CSqliteDb& db, const PreparedSearch& search,
                                                    int32_t offset, int32_t limit,
                                                    int32_t total = -1,
                                                    SearchCache* cache = nullptr);

}  // namespace parvox
