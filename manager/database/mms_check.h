// The consistency of the MMS tables with the messages, for the consistency check: rows left
// behind by a writer that bypassed the triggers (a message deleted with them dropped, a part
// whose import never finished), and stored sizes and digests that no longer match the bytes.
// Reads only, except RemoveMmsOrphans. Used by the thread that owns the connection.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <optional>

namespace parvox {

struct MmsIntegrity {
    uint64_t orphanHeaders = 0;    // pvx_mms rows whose SMSMsg row is gone
    uint64_t orphanAddresses = 0;  // pvx_mms_addr rows whose SMSMsg row is gone
    uint64_t orphanParts = 0;      // parts with no message, or whose SMSMsg row is gone
    uint64_t orphanChunks = 0;     // chunks whose part is gone
    uint64_t wrongSizes = 0;       // parts whose Size is not the sum of their chunks
    uint64_t wrongDigests = 0;     // messages whose PartsDigest is not that of their parts
    uint64_t wrongPartDigests = 0; // with the bytes reread: parts whose Digest is not theirs
    bool Clean() const {
        return orphanHeaders + orphanAddresses + orphanParts + orphanChunks + wrongSizes +
                   wrongDigests + wrongPartDigests ==
               0;
    }
    friend bool operator==(const MmsIntegrity&, const MmsIntegrity&) = default;
};

// Counts what is wrong. Without rereadBytes it reads the rows only (a second at 100,000 parts);
// with it every part's bytes are read and digested again as well (as long as reading the file).
// Nothing on a failure (the reason in last error); a database without the MMS tables is clean.
std::optional<MmsIntegrity> CheckMmsIntegrity(CSqliteDb& db, bool rereadBytes = false);

// Deletes the orphan rows CheckMmsIntegrity counts (sizes and digests are left as they are:
// only the bytes could tell which is right), all or nothing; false on a failure.
bool RemoveMmsOrphans(CSqliteDb& db);

}  // namespace parvox
