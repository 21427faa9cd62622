/*
 * Puts an MMS into its tables through statements prepared once and run again for each row. Bytes
 * cuts incoming data into chunk rows under a part key before the part's row exists; AddPart then
 * inserts that row with a NULL MsgID, which is what marks it pending. AttachParts and
 * DropPendingParts act on every pending row at once, so one of them has to run before the next
 * message's parts are added.
 */
#include "manager/database/mms_writer.h"

#include "manager/database/mms_schema.h"

#include <algorithm>

namespace parvox {
MmsWriter::MmsWriter(CSqliteDb& db)
    : db_(db),
      insertChunk_(db, "INSERT INTO pvx_mms_chunk(PartID, Bytes) VALUES(?1, ?2)"),
      insertPart_(db,
                  "INSERT INTO pvx_mms_part(PartID, MsgID, Ord, Seq, ContentType, Name, "
                  "FileName, Charset, ContentId, ContentLocation, Attributes, FromText, "
                  "Unreadable, Size, Digest) VALUES(?1, NULL, ?14, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                  "?9, ?10, ?11, ?12, ?13)"),
      attach_(db, "UPDATE pvx_mms_part SET MsgID = ?1 WHERE MsgID IS NULL"),
      dropPending_(db, "DELETE FROM pvx_mms_part WHERE MsgID IS NULL"),
      dropBytes_(db, "DELETE FROM pvx_mms_chunk WHERE PartID = ?1"),
      insertHeader_(db,
                    "INSERT INTO pvx_mms(MsgID, Attributes, PartsDigest) VALUES(?1, ?2, ?3)"),
      insertAddress_(db,
                     "INSERT INTO pvx_mms_addr(MsgID, Ord, Address, Type, Attributes) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)") {}

// Chunks are looked at as well as parts, because bytes can be stored under a key that has no part
// row yet. With parts up to 7 and chunks up to 9 the answer is 10; coalesce makes an empty table
// count as 0, so two empty tables give 1.
std::optional<int64_t> MmsWriter::FirstFreePartId() {
    OwnStatement q(db_,
                   "SELECT max(coalesce((SELECT max(PartID) FROM pvx_mms_part), 0), "
                   "coalesce((SELECT max(PartID) FROM pvx_mms_chunk), 0)) + 1");
    if (!q.Row()) return std::nullopt;
    return q.ColumnInt64(0);
}

bool MmsWriter::Bytes::Add(std::string_view bytes) {
    sha_.Feed(bytes);
    size_ += bytes.size();
    while (!bytes.empty()) {
        // The buffer is flushed as soon as it is full, so there is room here and take is at least
        // 1. With 100 KiB buffered and 200 KiB arriving, 156 KiB complete a chunk and the other 44
        // KiB wait in the buffer.
        const size_t take = std::min(bytes.size(), kMmsChunkBytes - buffer_.size());
        // A whole chunk straight from the caller's bytes: no copy.
        if (buffer_.empty() && take == kMmsChunkBytes) {
            if (!writer_->insertChunk_.Int64(1, partId_).Blob(2, bytes.substr(0, take)).Run())
                return false;
        } else {
            buffer_.append(bytes.substr(0, take));
            if (buffer_.size() == kMmsChunkBytes && !Flush()) return false;
        }
        bytes.remove_prefix(take);
    }
    return true;
}

bool MmsWriter::Bytes::Flush() {
    if (buffer_.empty()) return true;
    // The blob is bound without a copy, so the buffer may be cleared only after Run.
    const bool ok = writer_->insertChunk_.Int64(1, partId_).Blob(2, buffer_).Run();
    buffer_.clear();
    return ok;
}

// A part without bytes gets no chunk row, only size 0 and the digest of empty input.
std::optional<MmsBytes> MmsWriter::Bytes::End() {
    if (!Flush()) return std::nullopt;
    return MmsBytes{size_, sha_.Finish()};
}

bool MmsWriter::DropBytes(int64_t partId) { return dropBytes_.Int64(1, partId).Run(); }

bool MmsWriter::AddPart(int64_t partId, int32_t ord, const MmsPartFields& f,
                        const MmsBytes& bytes) {
    const std::string attributes = PackMmsAttributes(f.attributes);
    const std::string digest = Sha256Hex(bytes.digest);
    return insertPart_.Int64(1, partId)
        .Int64(14, ord)
        .Int64(2, f.seq)
        .Text(3, f.contentType)
        .Text(4, f.name)
        .Text(5, f.fileName)
        .Text(6, f.charset)
        .Text(7, f.contentId)
        .Text(8, f.contentLocation)
        .Text(9, attributes)
        .Int64(10, f.fromText ? 1 : 0)
        .Int64(11, f.unreadable ? 1 : 0)
        .Int64(12, static_cast<int64_t>(bytes.size))
        .Text(13, digest)
        .Run();
}

bool MmsWriter::AttachParts(int32_t msgId) { return attach_.Int64(1, msgId).Run(); }

bool MmsWriter::DropPendingParts() { return dropPending_.Run(); }

bool MmsWriter::AddHeader(int32_t msgId, const MmsAttributes& attributes,
                          const Sha256& partsDigest) {
    const std::string packed = PackMmsAttributes(attributes);
    const std::string digest = Sha256Hex(partsDigest);
    return insertHeader_.Int64(1, msgId).Text(2, packed).Text(3, digest).Run();
}

bool MmsWriter::AddAddress(int32_t msgId, int32_t ord, std::string_view address, int64_t type,
                           const MmsAttributes& attributes) {
    const std::string packed = PackMmsAttributes(attributes);
    return insertAddress_.Int64(1, msgId)
        .Int64(2, ord)
        .Text(3, address)
        .Int64(4, type)
        .Text(5, packed)
        .Run();
}

// Pending parts go first, so their keys no longer count as claimed when the chunks are checked.
// With firstPartId 10, part rows 10 and 12 and chunks under 9 to 12, only the chunks of 11 are
// deleted.
bool MmsWriter::DropUnclaimed(int64_t firstPartId) {
    if (!DropPendingParts()) return false;
    OwnStatement drop(db_,
                      "DELETE FROM pvx_mms_chunk WHERE PartID >= ?1 AND PartID NOT IN "
                      "(SELECT PartID FROM pvx_mms_part WHERE PartID >= ?1)");
    return drop.Int64(1, firstPartId).Run();
}

}  // namespace parvox
