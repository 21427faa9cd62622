/*
 * Writes one stored message through the XML writer in a fixed order: element start, parts,
 * addresses, element end. The text parts are read and composed again before anything is written,
 * because whether the text was edited decides how the attributes and the parts come out. Other
 * parts are read only when their turn comes, so a read can still fail after output has begun.
 */
#include "manager/formats/android_mms_export.h"

#include "manager/formats/android_mms.h"
#include "manager/formats/android_mms_map.h"
#include "manager/formats/android_sms_map.h"
#include "platform/codepage.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace parvox {
namespace {

// A new text part for an edited text of a message that had none.
MmsAttributes NewTextPartAttributes() {
    return {{"seq", "0"},         {"ct", "text/plain"}, {"name", "null"}, {"chset", "106"},
            {"cd", "null"},       {"fn", "null"},       {"cid", "<text_0>"},
            {"cl", "text_0.txt"}, {"ctt_s", "null"},    {"ctt_t", "null"}};
}

bool ReadWhole(CSqliteDb& db, const MmsPart& part, std::string& out) {
    return ReadMmsPart(db, part.partId, [&](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
}

}  // namespace

bool WriteMmsElement(CSqliteDb& db, AndroidXmlWriter& writer, const CSmsRec& rec,
                     const CSmsRecRecipients& recipients, const MmsHeader& header,
                     MmsExportCounts& counts) {
    const auto parts = ListMmsParts(db, rec.MsgID);
    const auto addrs = ListMmsAddresses(db, rec.MsgID);
    if (!parts || !addrs) return false;

    // The text as the import made it of these parts; another text in the database was edited.
    std::vector<MmsTextPiece> pieces;
    // Indexed like parts: the bytes read here for the comparison serve again when the part is
    // written. Entries of skipped parts stay empty.
    std::vector<std::string> texts(parts->size());
    for (size_t i = 0; i < parts->size(); ++i) {
        const MmsPart& p = (*parts)[i];
        if (!IsMmsTextPart(p) || p.unreadable) continue;
        if (!ReadWhole(db, p, texts[i])) return false;
        pieces.push_back({p.seq, texts[i]});
    }
    MmsAttributes attributes = header.attributes;
    // Compared in the code page, as the import composed and stored it, so a character that the
    // conversion had to substitute does not count as an edit.
    const bool edited =
        Utf8ToAnsi(ComposeMmsText(MmsValue(attributes, "sub"), std::move(pieces))) != rec.Subject;
    std::optional<std::string> editedText;
    if (edited) {
        editedText = AnsiToUtf8(rec.Subject, counts.invalid);
        if (FindMmsAttribute(attributes, "sub")) SetMmsAttribute(attributes, "sub", "null");
    }

    // Recipients that left the message (a deleted contact) leave the element too.
    std::set<std::string> stored;
    for (const CSmsRecRecipient& r : recipients) stored.insert(r.RecAddress);
    std::set<std::string> gone;
    for (const MmsAddress& a : *addrs)
        if (RecipientTypeForAddr(a.type) != 0 && !a.address.empty() &&
            a.address != kOwnerAddressToken && !stored.count(StoredMmsText(a.address)))
            gone.insert(a.address);
    DropMmsThreadMembers(attributes, gone);

    counts.dropped += writer.StartMms(attributes);
    bool textWritten = false;
    for (size_t i = 0; i < parts->size(); ++i) {
        const MmsPart& p = (*parts)[i];
        const bool textPart = IsMmsTextPart(p) && !p.unreadable;
        // The first readable text part carries the edited text. Of the parts text, image, text,
        // the first two are written.
        if (editedText && textPart && textWritten) continue;  // the edited text stands for all
        if (IsMmsAttachment(p)) ++counts.attachments;
        counts.dropped += writer.StartPart(p.attributes);
        if (editedText && textPart) {
            counts.dropped += writer.PartText(*editedText);
            textWritten = true;
        } else if (p.fromText) {
            // Each text is written at most once, so it can be moved out of texts.
            std::string text = textPart ? std::move(texts[i]) : std::string();
            if (!textPart && !ReadWhole(db, p, text)) return false;
            counts.dropped += writer.PartText(text);
        } else if (!p.unreadable) {
            writer.StartPartData();
            if (!ReadMmsPart(db, p.partId, [&](std::string_view chunk) {
                    writer.PartData(chunk);
                    return true;
                }))
                return false;
            writer.EndPartData();
        }
        writer.EndPart();
    }
    // No part could carry the edit, as in a message with only an image. An edit to an empty text
    // adds no part.
    if (editedText && !textWritten && !editedText->empty()) {
        counts.dropped += writer.StartPart(NewTextPartAttributes());
        counts.dropped += writer.PartText(*editedText);
        writer.EndPart();
    }
    writer.StartAddrs();
    for (const MmsAddress& a : *addrs)
        if (!gone.count(a.address)) counts.dropped += writer.Addr(a.attributes);
    writer.EndMms();
    return true;
}

}  // namespace parvox
