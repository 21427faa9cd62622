// An import that adds more messages than the database holds stores them faster without the
// indexes it does not read while it runs: they are dropped inside its transaction and built
// again, by one sort each, once its rows are in, instead of one insert at a random place per row.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvox {

class IndexesSetAside {
public:
    // Inside the caller's open transaction, when `expected` messages outnumber those stored:
    // drops our indexes of the message tables except those the import's own look-ups read (the
    // duplicate test's, and a message's recipients). The duplicate test's goes too into a
    // database without any message when the caller tests for duplicates in memory (added_keys.h).
    // Otherwise, and on any failure, nothing is dropped. The connection's error text stays as it
    // was.
    IndexesSetAside(CSqliteDb& db, uint64_t expected, bool duplicatesInMemory = false);
    IndexesSetAside(const IndexesSetAside&) = delete;
    IndexesSetAside& operator=(const IndexesSetAside&) = delete;

    // Builds the dropped indexes again, in the same transaction. False on a failure (error text
    // in the connection): the caller then rolls the transaction back, which brings them back.
    bool PutBack();
    // The names of the indexes set aside.
    std::vector<std::string> Names() const;

private:
    CSqliteDb& db_;
    std::vector<std::pair<std::string, std::string>> dropped_;  // name, CREATE statement
};

}  // namespace parvox
