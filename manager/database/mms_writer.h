// The import's way into the MMS tables (mms_schema.h). A part's bytes go into chunks as they
// arrive, before the part's row exists (the base64 of a part is decoded while the parser is
// still inside its tag); the part's row then goes in without a message (pending) and gets its
// message when the mms element ends and is found new, or is deleted with its chunks when it is
// already stored. Everything runs inside the import's transaction, so a failure anywhere leaves
// nothing behind. Every failure is a false (or nothing) with the reason in last error.
// One writer per import, on the thread that owns the connection.
#pragma once

#include "manager/database/mms_attributes.h"
#include "manager/database/mms_digest.h"
#include "manager/database/own_statement.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvox {

// What the part's row says besides its bytes. Texts UTF-8, empty for no value.
struct MmsPartFields {
    int64_t seq = 0;
    std::string contentType;
    std::string name;
    std::string fileName;
    std::string charset;
    std::string contentId;
    std::string contentLocation;
    MmsAttributes attributes;  // every attribute of the part but its bytes
    bool fromText = false;     // the bytes came as the text attribute
    bool unreadable = false;   // the data was broken or missing: stored empty
};

// A part's bytes once all are stored.
struct MmsBytes {
    uint64_t size = 0;
    Sha256 digest{};
};

class MmsWriter {
public:
    explicit MmsWriter(CSqliteDb& db);
    MmsWriter(const MmsWriter&) = delete;
    MmsWriter& operator=(const MmsWriter&) = delete;

    // The first part key above every part and chunk stored, for the parts this import adds;
    // nothing on a failure.
    std::optional<int64_t> FirstFreePartId();

    // One part's bytes on their way into chunks of kMmsChunkBytes: Add as they come, then End
    // (which writes the last chunk). Several may be open at once.
    class Bytes {
    public:
        bool Add(std::string_view bytes);
        std::optional<MmsBytes> End();
        uint64_t Size() const { return size_; }

    private:
        friend class MmsWriter;
        Bytes(MmsWriter& writer, int64_t partId) : writer_(&writer), partId_(partId) {}
        bool Flush();

        MmsWriter* writer_;
        int64_t partId_;
        std::string buffer_;
        Sha256Stream sha_;
        uint64_t size_ = 0;
    };
    Bytes StartBytes(int64_t partId) { return Bytes(*this, partId); }

    // Deletes the chunks stored under the key (bytes of a part that will not be kept).
    bool DropBytes(int64_t partId);

    // The part's row, pending (no message yet); ord is its place among the message's parts.
    bool AddPart(int64_t partId, int32_t ord, const MmsPartFields& fields, const MmsBytes& bytes);
    // Gives every pending part the message; or deletes them with their chunks.
    bool AttachParts(int32_t msgId);
    bool DropPendingParts();

    // The message's header row and one address row (ord counts from 0 in file order).
    bool AddHeader(int32_t msgId, const MmsAttributes& attributes, const Sha256& partsDigest);
    bool AddAddress(int32_t msgId, int32_t ord, std::string_view address, int64_t type,
                    const MmsAttributes& attributes);

    // Drops what this import stored and never finished: parts without a message, and chunks
    // under keys from firstPartId up that no part claims (data of part elements outside any
    // mms element).
    bool DropUnclaimed(int64_t firstPartId);

private:
    CSqliteDb& db_;
    OwnStatement insertChunk_;
    OwnStatement insertPart_;
    OwnStatement attach_;
    OwnStatement dropPending_;
    OwnStatement dropBytes_;
    OwnStatement insertHeader_;
    OwnStatement insertAddress_;
};

}  // namespace parvox
