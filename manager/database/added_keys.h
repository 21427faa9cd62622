// The duplicate test of an import into an empty database, without the duplicate index: every
// message that could be the same as an incoming one is one this import stored, so a hash of the
// keys it stored (in memory) finds the candidate, and its row is compared by key.
#pragma once

#include "manager/database/import.h"

#include <cstdint>
#include <unordered_map>

namespace parvox {

class AddedKeys {
public:
    // Active when the database holds no message (inside the import's transaction).
    AddedKeys(CSqliteDb& db, uint64_t expected);
    bool Active() const { return active_; }

    // Finds a stored message with the key (FindStoredMessage), remembering the key's hash for
    // Remember.
    int Find(const CSqliteParams& key, int64_t& found);
    // The message just stored under the last key looked for.
    void Remember(int64_t msgId);

private:
    CSqliteDb& db_;
    bool active_ = false;
    uint64_t lastHash_ = 0;
    std::unordered_map<uint64_t, int64_t> byHash_;
};

// Whether the database holds no message; false on a failure.
bool HoldsNoMessage(CSqliteDb& db);

}  // namespace parvox
