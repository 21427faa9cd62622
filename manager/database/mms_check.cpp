/*
 * Counts MMS rows that no longer fit the messages or each other, and deletes the orphans among
 * them. The count and the delete share the same WHERE texts, so they pick rows by the same rule.
 * Digests are recomputed from the parts in their stored order and compared with the stored hex
 * text. A failed query at any step makes the whole result empty rather than a partial count.
 */
#include "manager/database/mms_check.h"

#include "manager/database/mms_digest.h"
#include "manager/database/mms_parts.h"
#include "manager/database/own_statement.h"
#include "manager/database/set_aside.h"

#include <algorithm>
#include <string>
#include <vector>

namespace parvox {
namespace {

// The rows each count and RemoveMmsOrphans pick, as "TABLE WHERE ...".
constexpr const char* kOrphanHeaders =
    "pvx_mms WHERE NOT EXISTS (SELECT 1 FROM SMSMsg m WHERE m.MsgID = pvx_mms.MsgID)";
constexpr const char* kOrphanAddresses =
    "pvx_mms_addr WHERE NOT EXISTS (SELECT 1 FROM SMSMsg m WHERE m.MsgID = pvx_mms_addr.MsgID)";
// A part still waiting for its message (MsgID NULL) counts as an orphan, so removing orphans in
// the middle of an import would take the parts it has just stored.
constexpr const char* kOrphanParts =
    "pvx_mms_part WHERE MsgID IS NULL OR NOT EXISTS (SELECT 1 FROM SMSMsg m WHERE "
    "m.MsgID = pvx_mms_part.MsgID)";
constexpr const char* kOrphanChunks =
    "pvx_mms_chunk WHERE NOT EXISTS (SELECT 1 FROM pvx_mms_part p WHERE p.PartID = "
    "pvx_mms_chunk.PartID)";

std::optional<uint64_t> Count(CSqliteDb& db, const std::string& sql) {
    OwnStatement q(db, sql.c_str());
    // A count query yields one row even when it counts nothing, so no row means a failure.
    if (!q.Row()) return std::nullopt;
    return static_cast<uint64_t>(q.ColumnInt64(0));
}

bool HasTables(CSqliteDb& db, bool& has) {
    const auto n = Count(db,
                         "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('pvx_mms', 'pvx_mms_addr', 'pvx_mms_part', 'pvx_mms_chunk')");
    if (!n) return false;
    // Only the full set of four counts as present, since the queries that follow name them all.
    has = *n == 4;
    return true;
}

// A stored digest (hex text) as the bytes it names; zeros where it is no digest, which then
// counts as wrong.
Sha256 DigestOf(std::string_view hex) {
    Sha256 d{};
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // SHA-256 is 32 bytes, so only a text of 64 digits can be one. Upper-case digits are refused
    // too, as Sha256Hex writes lower case.
    if (hex.size() != 2 * d.size()) return d;
    for (size_t i = 0; i < d.size(); ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        // A fresh value, since d may already hold the bytes decoded so far.
        if (hi < 0 || lo < 0) return Sha256{};
        // For "3f", hi is 3 and lo is 15, which gives 3 * 16 + 15 = 63.
        d[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return d;
}

// Messages whose PartsDigest is not the one their parts make.
std::optional<uint64_t> WrongDigests(CSqliteDb& db) {
    OwnStatement headers(db, "SELECT MsgID, PartsDigest FROM pvx_mms ORDER BY MsgID");
    // One statement serves every message, bound anew for each. The order by Ord matters: the same
    // parts in another order make another digest.
    OwnStatement parts(db,
                       "SELECT ContentType, Digest FROM pvx_mms_part WHERE MsgID = ?1 "
                       "ORDER BY Ord");
    uint64_t wrong = 0;
    while (headers.Row()) {
        MmsPartsDigest digest;
        parts.Int64(1, headers.ColumnInt64(0));
        while (parts.Row()) digest.AddPart(parts.ColumnText(0), DigestOf(parts.ColumnText(1)));
        if (parts.Failed()) return std::nullopt;
        // SQLite takes a new binding only after a reset, so this must come before the next
        // message's Int64.
        parts.Reset();
        // A message without parts is compared with the digest of no bytes at all.
        if (digest.Finish() != DigestOf(headers.ColumnText(1))) ++wrong;
    }
    if (headers.Failed() || !parts) return std::nullopt;
    return wrong;
}

// Parts whose stored Digest is not that of their bytes.
std::optional<uint64_t> WrongPartDigests(CSqliteDb& db) {
    OwnStatement parts(db, "SELECT PartID, Digest FROM pvx_mms_part ORDER BY PartID");
    uint64_t wrong = 0;
    while (parts.Row()) {
        Sha256Stream sha;
        // The sink accepts every chunk. Stopping early would still count as a success and leave
        // the digest of only the first bytes.
        if (!ReadMmsPart(db, parts.ColumnInt64(0), [&](std::string_view chunk) {
                sha.Feed(chunk);
                return true;
            }))
            return std::nullopt;
        if (sha.Finish() != DigestOf(parts.ColumnText(1))) ++wrong;
    }
    if (parts.Failed()) return std::nullopt;
    return wrong;
}

}  // namespace

std::optional<MmsIntegrity> CheckMmsIntegrity(CSqliteDb& db, bool rereadBytes) {
    bool has = false;
    if (!HasTables(db, has)) return std::nullopt;
    MmsIntegrity r;
    if (!has) return r;
    const std::string count = "SELECT count(*) FROM ";
    const auto headers = Count(db, count + kOrphanHeaders);
    const auto addresses = Count(db, count + kOrphanAddresses);
    const auto parts = Count(db, count + kOrphanParts);
    const auto chunks = Count(db, count + kOrphanChunks);
    // coalesce turns the sum over no chunks from NULL into 0, so an empty part with Size 0 passes.
    // A part with chunks of 6 and 4 bytes must have Size 10.
    const auto sizes = Count(db,
                             "SELECT count(*) FROM pvx_mms_part p WHERE Size IS NOT (SELECT "
                             "coalesce(sum(length(Bytes)), 0) FROM pvx_mms_chunk c WHERE "
                             "c.PartID = p.PartID)");
    const auto digests = WrongDigests(db);
    if (!headers || !addresses || !parts || !chunks || !sizes || !digests) return std::nullopt;
    r.orphanHeaders = *headers;
    r.orphanAddresses = *addresses;
    r.orphanParts = *parts;
    r.orphanChunks = *chunks;
    r.wrongSizes = *sizes;
    r.wrongDigests = *digests;
    // The checks so far trust each part's stored Digest, so bytes changed without a change of
    // length show up only here.
    if (rereadBytes) {
        const auto partDigests = WrongPartDigests(db);
        if (!partDigests) return std::nullopt;
        r.wrongPartDigests = *partDigests;
    }
    return r;
}

bool RemoveMmsOrphans(CSqliteDb& db) {
    bool has = false;
    if (!HasTables(db, has)) return false;
    if (!has) return true;
    // Parts first: their trigger takes their chunks; then chunks left without any part.
    const std::string del = "DELETE FROM ";
    return RunAllOrNothing(db, {del + kOrphanParts, del + kOrphanChunks, del + kOrphanAddresses,
                                del + kOrphanHeaders});
}

}  // namespace parvox
