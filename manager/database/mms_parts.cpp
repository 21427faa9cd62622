/*
 * Reads an MMS's parts, bytes, header and addresses from the database, and derives from a part the
 * type, name and size text shown to people. BareContentType is the base of the attachment rule,
 * which MmsAttachmentTypeSql repeats in SQL for use inside queries. MmsPartName picks the name
 * that both the label and the saved file's name start from.
 */
#include "manager/database/mms_parts.h"

#include "manager/database/own_statement.h"

#include <algorithm>
#include <cstdio>

namespace parvox {
namespace {

std::string Trimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Removes the last bytes of a UTF-8 text that do not make a whole character after a cut.
void DropCutCharacter(std::string& s) {
    // Steps back over continuation bytes to the lead byte, which tells how many bytes the
    // character needs. If a cut leaves E2 82 of the three bytes E2 82 AC, the lead asks for 3 and
    // only 2 are there, so both go.
    size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    if (i == 0) return;
    const auto lead = static_cast<unsigned char>(s[i - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (s.size() - (i - 1) < need) s.resize(i - 1);
}

constexpr size_t kMaxSavedNameBytes = 200;

}  // namespace

std::optional<std::vector<MmsPart>> ListMmsParts(CSqliteDb& db, int64_t msgId) {
    OwnStatement q(db,
                   "SELECT PartID, Seq, ContentType, Name, FileName, Charset, ContentId, "
                   "ContentLocation, Attributes, Size, FromText, Unreadable FROM pvx_mms_part "
                   "WHERE MsgID = ?1 ORDER BY Ord");
    q.Int64(1, msgId);
    std::vector<MmsPart> parts;
    while (q.Row()) {
        MmsPart p;
        p.partId = q.ColumnInt64(0);
        p.seq = q.ColumnInt64(1);
        p.contentType = q.ColumnText(2);
        p.name = q.ColumnText(3);
        p.fileName = q.ColumnText(4);
        p.charset = q.ColumnText(5);
        p.contentId = q.ColumnText(6);
        p.contentLocation = q.ColumnText(7);
        p.attributes = UnpackMmsAttributes(q.ColumnText(8));
        // A negative value would turn into a huge unsigned size, so it becomes 0.
        p.size = static_cast<uint64_t>(std::max<int64_t>(q.ColumnInt64(9), 0));
        p.fromText = q.ColumnInt64(10) != 0;
        p.unreadable = q.ColumnInt64(11) != 0;
        parts.push_back(std::move(p));
    }
    // The loop ends alike after the last row and on an error, so the list counts as complete only
    // after this test.
    if (q.Failed() || !q) return std::nullopt;
    return parts;
}

bool ReadMmsPart(CSqliteDb& db, int64_t partId,
                 const std::function<bool(std::string_view chunk)>& sink) {
    // Chunks carry no position of their own: their ascending ChunkID is the order of the bytes.
    OwnStatement q(db, "SELECT Bytes FROM pvx_mms_chunk WHERE PartID = ?1 ORDER BY ChunkID");
    q.Int64(1, partId);
    // A sink must copy whatever it wants to keep beyond its call.
    while (q.Row())
        if (!sink(q.ColumnBlob(0))) return true;
    return q && !q.Failed();
}

int ReadMmsHeader(CSqliteDb& db, int64_t msgId, MmsHeader& header) {
    OwnStatement q(db, "SELECT Attributes, PartsDigest FROM pvx_mms WHERE MsgID = ?1");
    q.Int64(1, msgId);
    // No row means no MMS only if the statement itself worked. In both cases header is left as it
    // was.
    if (!q.Row()) return q && !q.Failed() ? 1 : -1;
    header.attributes = UnpackMmsAttributes(q.ColumnText(0));
    header.partsDigest = q.ColumnText(1);
    return 0;
}

std::optional<std::vector<MmsAddress>> ListMmsAddresses(CSqliteDb& db, int64_t msgId) {
    OwnStatement q(db,
                   "SELECT Address, Type, Attributes FROM pvx_mms_addr WHERE MsgID = ?1 "
                   "ORDER BY Ord");
    q.Int64(1, msgId);
    std::vector<MmsAddress> out;
    while (q.Row())
        out.push_back({std::string(q.ColumnText(0)), q.ColumnInt64(1),
                       UnpackMmsAttributes(q.ColumnText(2))});
    if (q.Failed() || !q) return std::nullopt;
    return out;
}

std::string BareContentType(std::string_view contentType) {
    // Without a ";" find gives npos and substr takes the whole text. " Image/JPEG; name=a" ends up
    // as "image/jpeg".
    std::string t = Trimmed(contentType.substr(0, contentType.find(';')));
    // Only ASCII letters change, whatever the locale, which matches SQLite's built-in lower().
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return t;
}

bool IsMmsTextPart(const MmsPart& part) { return BareContentType(part.contentType) == "text/plain"; }

bool IsMmsAttachmentType(std::string_view contentType) {
    const std::string type = BareContentType(contentType);
    // A part with an empty type counts as an attachment.
    return type != "text/plain" && type != "application/smil";
}

bool IsMmsAttachment(const MmsPart& part) { return IsMmsAttachmentType(part.contentType); }

// Must stay in step with BareContentType. The added ";" makes instr find one in every text: in
// "image/png" it stands at 10, so substr takes 9 characters. The argument is pasted in as SQL, so
// it has to be an expression such as a column name, not a type's text.
std::string MmsAttachmentTypeSql(const std::string& contentType) {
    // BareContentType: up to the first ";", trimmed, ASCII letters in lower case.
    const std::string bare = "lower(trim(substr(" + contentType + ", 1, instr(" + contentType +
                             " || ';', ';') - 1), ' ' || char(9, 10, 13)))";
    return "(" + bare + " NOT IN ('text/plain', 'application/smil'))";
}

// msgId is pasted in as an SQL expression as well. With Name and FileName both "a.jpg" and
// ContentLocation "b.jpg", the part gives "a.jpg b.jpg". group_concat over no rows is NULL, which
// coalesce turns into ''.
std::string MmsAttachmentNamesSql(const std::string& msgId) {
    return "coalesce((SELECT group_concat(n, ' ') FROM (SELECT p.Name || CASE WHEN p.FileName "
           "NOT IN (p.Name) THEN ' ' || p.FileName ELSE '' END || CASE WHEN p.ContentLocation "
           "NOT IN (p.Name, p.FileName) THEN ' ' || p.ContentLocation ELSE '' END AS n FROM "
           "pvx_mms_part p WHERE p.MsgID = " + msgId + " AND " +
           MmsAttachmentTypeSql("p.ContentType") + " ORDER BY p.Ord)), '')";
}

std::optional<uint64_t> CountMmsAttachments(CSqliteDb& db, int64_t msgId) {
    const auto parts = ListMmsParts(db, msgId);
    if (!parts) return std::nullopt;
    return static_cast<uint64_t>(std::count_if(parts->begin(), parts->end(), IsMmsAttachment));
}

std::string MmsPartName(const MmsPart& part) {
    for (const std::string* candidate : {&part.name, &part.fileName, &part.contentLocation}) {
        std::string t = Trimmed(*candidate);
        if (!t.empty()) return t;
    }
    std::string id = Trimmed(part.contentId);
    // Trimmed again for blanks inside the brackets. "<img1>" gives "img1", while "<>" gives
    // nothing and falls through to the part number.
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = Trimmed(id.substr(1, id.size() - 2));
    if (!id.empty()) return id;
    return "part " + std::to_string(part.seq);
}

std::string AttachmentSizeText(uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // Adding half a unit rounds to the nearest: 1536 bytes give (1536 + 512) / 1024 = 2 KB.
    if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
    char text[32];
    // The largest uint64_t prints as 19 characters, so 32 bytes are enough.
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string AttachmentLabel(const MmsPart& part) {
    std::string type = BareContentType(part.contentType);
    if (type.empty()) type = "application/octet-stream";
    return "[" + type + " " + MmsPartName(part) + " " +
           (part.unreadable ? std::string("unreadable") : AttachmentSizeText(part.size)) + "]";
}

std::string SafeAttachmentFileName(const MmsPart& part) {
    std::string name = MmsPartName(part);
    // The bytes of a multi-byte UTF-8 character are 0x80 or above and match nothing here, so such
    // characters stay whole.
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    // UTF-8 C1 controls (U+0080-U+009F: C2 80-C2 9F) become "_" too.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        // In valid UTF-8 C2 occurs only as a lead byte, so a match is a whole character. Each
        // replacement shortens the name by a byte, which is why the loop reads its size anew.
        if (static_cast<unsigned char>(name[i]) == 0xC2 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            name.replace(i, 2, "_");
    }
    if (!name.empty() && (name[0] == '.' || name[0] == '-')) name[0] = '_';
    if (name.size() > kMaxSavedNameBytes) {
        const size_t dot = name.rfind('.');
        // The extension counts with its dot and is kept up to 16 bytes; a longer tail is cut like
        // the rest of the name.
        std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
        // A 250-byte name ending in ".jpeg" is cut to 195 bytes, and the 5 of the extension bring
        // it back to 200. The cut character must go before the extension is added, since
        // DropCutCharacter looks only at the end.
        name.resize(kMaxSavedNameBytes - ext.size());
        DropCutCharacter(name);
        name += ext;
    }
    if (name.empty() || name == "." || name == "..") name = "part_" + std::to_string(part.seq);
    return name;
}

}  // namespace parvox
