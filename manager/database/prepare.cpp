#include "manager/database/prepare.h"

#include "manager/database/search_index.h"
#include "manager/database/tallies.h"

namespace parvox {

bool NeedsPreparing(CSqliteDb& db) { return !HasTallies(db) || !HasSearchIndex(db); }

void PrepareDatabase(CSqliteDb& db, const ProgressFn& progress) {
    // Each build tells its own steps; the first fills the first half, the second the other.
    constexpr uint64_t kHalf = 1000;
    auto half = [&](uint64_t base) -> ProgressFn {
        if (!progress) return {};
        return [&progress, base](uint64_t done, uint64_t total) {
            progress(base + (total ? done * kHalf / total : 0), 2 * kHalf);
        };
    };
    EnsureTallies(db, half(0));
    EnsureSearchIndex(db, half(kHalf));
    if (progress) progress(2 * kHalf, 2 * kHalf);
}

}  // namespace parvox
