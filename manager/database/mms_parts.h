// Reading an MMS back: its parts (type, names, size, seq) and their bytes a chunk at a time, its
// header and its addresses as the file had them, and the rules that name and size an attachment
// for people. No Qt; the window, `parvox` and the exports all read through here. Texts are UTF-8
// (mms_schema.h). Failures return nothing (or false) with the reason in the connection's last
// error. Used by the thread that owns the connection.
#pragma once

#include "manager/database/mms_attributes.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

struct MmsPart {
    int64_t partId = 0;
    int64_t seq = 0;
    std::string contentType;  // as the file gave it, e.g. "image/jpeg"
    std::string name;
    std::string fileName;
    std::string charset;
    std::string contentId;
    std::string contentLocation;
    MmsAttributes attributes;  // every attribute the file gave the part but its bytes
    uint64_t size = 0;
    bool fromText = false;    // the file carried the bytes as text, not base64
    bool unreadable = false;  // broken or missing data: stored empty
};

// The message's parts in the file's order; an empty list for a message that is no MMS.
std::optional<std::vector<MmsPart>> ListMmsParts(CSqliteDb& db, int64_t msgId);

// Hands the part's bytes to sink in order, one chunk (at most kMmsChunkBytes) at a time, none
// kept; sink returns false to stop early (still a success). False on a failure.
bool ReadMmsPart(CSqliteDb& db, int64_t partId,
                 const std::function<bool(std::string_view chunk)>& sink);

// The mms element's attributes and its parts digest: 0 read, 1 the message is no MMS, -1 failure.
struct MmsHeader {
    MmsAttributes attributes;
    std::string partsDigest;  // Sha256Hex
};
int ReadMmsHeader(CSqliteDb& db, int64_t msgId, MmsHeader& header);

// The addresses the file listed for the message, in its order.
struct MmsAddress {
    std::string address;
    int64_t type = 0;  // 137 from, 151 to, 130 cc, 129 bcc
    MmsAttributes attributes;
};
std::optional<std::vector<MmsAddress>> ListMmsAddresses(CSqliteDb& db, int64_t msgId);

// Whether the part is an attachment: anything but the message's text (text/plain) and its
// layout (application/smil). Types compare without letter case and parameters.
bool IsMmsAttachment(const MmsPart& part);
bool IsMmsAttachmentType(std::string_view contentType);
bool IsMmsTextPart(const MmsPart& part);

// IsMmsAttachmentType as SQL over a content type's expression: 1 or 0.
std::string MmsAttachmentTypeSql(const std::string& contentType);

// What the search index takes from a message's attachments, as SQL over the message's key: the
// name, file name and content location of each (each once), in file order, joined by spaces;
// '' for a message without any. UTF-8, as the parts table holds them.
std::string MmsAttachmentNamesSql(const std::string& msgId);

// How many attachments the message has (0 for a message that is no MMS); nothing on a failure.
std::optional<uint64_t> CountMmsAttachments(CSqliteDb& db, int64_t msgId);

// The content type without parameters, in lower case: "image/jpeg".
std::string BareContentType(std::string_view contentType);

// The name people see: the part's name, else its file name, else its content location, else its
// content id without angle brackets, else "part N" (N its seq); a name is taken only when not
// empty after trimming.
std::string MmsPartName(const MmsPart& part);

// A size as people read it: "812 bytes", "182 KB" (1024 bytes each, rounded), "4.7 MB".
std::string AttachmentSizeText(uint64_t bytes);

// "[image/jpeg IMG_2041.jpg 182 KB]": type, name and size of an attachment, as `parvox page`
// lists it ("unreadable" for the size of one stored empty because its data was).
std::string AttachmentLabel(const MmsPart& part);

// The name a part is saved under inside a folder the user chose: MmsPartName with every path
// separator, control character and character that file managers trip over (":*?\"<>|") made
// "_", a leading dot or dash made "_", no longer than 200 bytes (the extension kept), never
// empty, "." or "..". Pure; that it overwrites nothing is the saver's task.
std::string SafeAttachmentFileName(const MmsPart& part);

}  // namespace parvox
