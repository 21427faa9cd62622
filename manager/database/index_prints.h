// What the search index holds for each entry, reduced to one number that depends only on the
// entry's words and where they stand, never on how or when the index was built: the full
// comparison (side_check.h) reads the index a database kept and one built afresh, and compares
// these. Read through FTS5's vocabulary table, which lists every word of every entry with its
// column and position.
//
// Engine code, on the thread that owns the connection.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace parvox {

struct IndexPrints {
    std::unordered_map<int64_t, uint64_t> entries;   // entry key -> its print
    std::unordered_map<int64_t, std::string> names;  // person index: key -> "NAME <ADDRESS>"
};

// The message index (pvx_search), keyed by the entry key (month and message key). A person's
// word (in the People column, "p" and the person's key) counts as the person it stands for: a
// fresh build gives every person a new key. False on a failure (error in last error).
bool ReadMessageIndexPrints(CSqliteDb& db, IndexPrints& out);

// The person index (pvx_search_people), keyed by the person (name and address) each entry is
// of, for the same reason. False on a failure (error in last error).
bool ReadPeopleIndexPrints(CSqliteDb& db, IndexPrints& out);

}  // namespace parvox
