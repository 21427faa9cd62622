// The tables of ours that keep what an MMS holds beyond its SMSMsg row (its text, sender and
// recipients live there and in MsgRec, like any message's): the mms element's own attributes,
// its addresses as the file listed them, its parts and their bytes in chunks.
//
//   pvx_mms       MsgID (the SMSMsg row), Attributes (the element's, see mms_attributes.h),
//                 PartsDigest (MmsPartsDigest of its parts, as Sha256Hex)
//   pvx_mms_addr  MsgID, Ord (file order), Address, Type (137 from, 151 to, 130 cc, 129 bcc,
//                 or whatever the file said), Attributes
//   pvx_mms_part  PartID, MsgID, Ord (file order in its message), Seq, ContentType, Name, FileName, Charset, ContentId,
//                 ContentLocation, Attributes (all but the bytes), FromText (the bytes came as
//                 the text attribute, not as base64 data), Unreadable (broken or missing data,
//                 stored empty), Size, Digest (SHA-256 of the bytes, as Sha256Hex)
//   pvx_mms_chunk ChunkID, PartID, Bytes: a part's bytes in order of ChunkID, at most
//                 kMmsChunkBytes each
//
// Texts in these tables are UTF-8 as the file carried them (they go back into XML), unlike the
// code-page texts of SMSMsg and MsgRec; "null" values stay "null" in Attributes and become empty
// in the columns.
//
// Triggers in the file keep the tables to the messages for every writer: deleting an SMSMsg row
// (Delete Message, a contact's deletion, Delete All, another program's delete) deletes its
// header, addresses and parts; deleting a part deletes its chunks; a message's key that changes
// takes its rows along. So no part is ever left without its message.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstddef>
#include <optional>

namespace parvox {

// The message class of an MMS in SMSMsg.
inline constexpr const char* kMmsClass = "IPM.MMS";

// A part's bytes are stored in rows of at most this many: pictures and videos are written and
// read a chunk at a time, never whole.
inline constexpr size_t kMmsChunkBytes = 256 * 1024;

// Whether the four tables are in the file (a file another program made, or opened read-only
// before they were added, may lack them: it holds no parts then); nothing on a failure.
std::optional<bool> HasMmsTables(CSqliteDb& db);

// Creates whatever of the tables, indexes and triggers is missing; false on a failure (the
// reason in last error). Cheap when they are there; called whenever a database opens.
bool EnsureMmsTables(CSqliteDb& db);

// Delete All without the MMS triggers' run per message, in two halves for its steps
// (delete_all.h). Inside the caller's transaction, with the tables: sets the triggers aside and
// empties the tables (every message goes), and sets `setAside`. Outside a transaction, or
// without the tables, nothing is done and the triggers do the work. False when the tables could
// not be emptied (the reason in last error): the caller rolls back.
bool SetMmsAsideForDeleteAll(CSqliteDb& db, bool& setAside);
// After the deletions: the triggers back. False on a failure (the reason in last error): the
// caller rolls back.
bool PutMmsBackAfterDeleteAll(CSqliteDb& db);

// The MMS tables' triggers, as a LIKE pattern (escape character backslash) over trigger names.
// They only delete or move rows of these tables, so writers that set the message tables'
// triggers aside may leave them in place.
inline constexpr const char* kMmsTriggerNameLike = "pvx\\_mms\\_%";

}  // namespace parvox
