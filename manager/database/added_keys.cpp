#include "manager/database/added_keys.h"

#include <algorithm>
#include <string>

namespace parvox {
namespace {

// FNV-1a over the values as they are bound, each marked with its kind.
uint64_t HashOf(const CSqliteParams& key) {
    uint64_t h = 14695981039346656037ULL;
    const auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ULL;
        }
    };
    for (const CSqliteParam& p : key) {
        mix(&p.tag, sizeof p.tag);
        switch (static_cast<ParamTag>(p.tag)) {
            case ParamTag::Text: {
                const std::string_view bytes = p.TextBytes();
                const size_t size = bytes.size();
                mix(&size, sizeof size);
                mix(bytes.data(), size);
                break;
            }
            case ParamTag::Int: mix(&p.v.i, sizeof p.v.i); break;
            case ParamTag::Int64: mix(&p.v.i64, sizeof p.v.i64); break;
            default: break;  // NULL: the tag says it all
        }
    }
    return h;
}

}  // namespace

bool HoldsNoMessage(CSqliteDb& db) {
    int32_t any = 1;
    return SqliteQueryInt(db, "select exists (select 1 from SMSMsg)", any) == 0 && any == 0;
}

AddedKeys::AddedKeys(CSqliteDb& db, uint64_t expected) : db_(db) {
    const std::string keep = db.lastError;
    active_ = expected > 0 && HoldsNoMessage(db);
    db.lastError = keep;
    // The room grows with what is stored, not with what the file says it holds.
    if (active_) byHash_.reserve(static_cast<size_t>(std::min<uint64_t>(expected, 1u << 20)));
}

int AddedKeys::Find(const CSqliteParams& key, int64_t& found) {
    lastHash_ = HashOf(key);
    const auto it = byHash_.find(lastHash_);
    if (it == byHash_.end()) return 1;
    // The same hash: the row itself says whether the key is the same.
    static const std::string kSameKeySql =
        std::string("select MsgID from SMSMsg where MsgID = ? and ") + kDuplicateKeySql;
    CSqliteParams params = {CSqliteParam::Int64(it->second)};
    params.insert(params.end(), key.begin(), key.end());
    const int rc = SqliteQueryInt64(db_, kSameKeySql, found, params);
    // Two keys of one hash (hardly ever): the plain test decides.
    if (rc == 1) return SqliteQueryInt64(db_, kDuplicateSql, found, key);
    return rc;
}

void AddedKeys::Remember(int64_t msgId) { byHash_.try_emplace(lastHash_, msgId); }

}  // namespace parvox
