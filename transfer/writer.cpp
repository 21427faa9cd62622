/*
 * Turns message records into bytes and frames them in a file whose leading bytes depend on its
 * final length. Both record forms end in the same encoder and are written at the file's current
 * position, so the placeholder and count must already be there. The digest comes last, because a
 * later change of length would make it stale.
 */
#include "transfer/writer.h"

#include "transfer/address.h"
#include "transfer/digest.h"

namespace parvox {
namespace {

// Shifting fixes little-endian order on every host: 0x01020304 goes out as 04 03 02 01.
void AppendU32(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>((v >> 16) & 0xff);
    out += static_cast<char>((v >> 24) & 0xff);
}

constexpr uint64_t kCountOffset = 16;

}  // namespace

std::string EncodeTransferRecord(const TransferRecordFields& f) {
    std::string out;
    // The 32 covers four LFs, six 4-byte numbers and the 4-byte text length.
    out.reserve(f.msgClass.size() + f.folder.size() + f.recipients.size() + f.sender.size() +
                f.text.size() + 32);
    out += f.msgClass;
    out += '\n';
    out += f.folder;
    out += '\n';
    AppendU32(out, f.mtime.low);
    AppendU32(out, f.mtime.high);
    AppendU32(out, f.dtime.low);
    AppendU32(out, f.dtime.high);
    AppendU32(out, f.flags);
    AppendU32(out, f.size);
    out += f.recipients;
    out += '\n';
    out += f.sender;
    out += '\n';
    // The length goes before the text, which has no terminator and so may itself contain LFs.
    AppendU32(out, static_cast<uint32_t>(f.text.size()));
    out += f.text;
    return out;
}

void WriteTransferRecord(File& file, const TransferRecordFields& fields) {
    file.Write(EncodeTransferRecord(fields));
}

TransferRecordFields ManagerRecordFields(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                                         LineNames& names) {
    TransferRecordFields f;
    f.msgClass = rec.MsgClass;
    f.folder = names.Carried(rec.Folder, LineField::FolderPath);
    f.mtime = FileTime{rec.LWMTime, rec.HWMTime};
    f.dtime = FileTime{rec.LWDTime, rec.HWDTime};
    // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
    f.flags = static_cast<uint32_t>(rec.MsgFlag);
    f.size = static_cast<uint32_t>(rec.MsgSize);
    std::vector<AddressEntry> entries;
    entries.reserve(recipients.size());
    for (const auto& r : recipients)
        entries.push_back({names.Carried(r.RecName, LineField::RecipientName),
                           names.Carried(r.RecAddress, LineField::RecipientAddress), r.RecFlag});
    f.recipients = FormatRecipientList(entries);
    f.sender = FormatSenderText(names.Carried(rec.Sender, LineField::SenderName),
                                names.Carried(rec.SendAddress, LineField::SenderAddress));
    f.text = rec.Subject;
    return f;
}

void WriteTransferRecord(File& file, const CSmsRec& rec, const CSmsRecRecipients& recipients,
                         LineNames& names) {
    WriteTransferRecord(file, ManagerRecordFields(rec, recipients, names));
}

void WriteMobileTransferRecord(File& file, TransferRecordFields fields) {
    // The fields were passed by value, so the caller's text stays without the LF; "abc" is written
    // with length 4.
    fields.text += '\n';
    WriteTransferRecord(file, fields);
}

void WriteTransferPlaceholder(File& file) {
    const ValidationDigest zeros{};
    file.Write(zeros.data(), zeros.size());
}

void RewriteTransferCount(File& file, uint32_t count) {
    const uint64_t end = file.Length();
    file.Seek(kCountOffset);
    file.WriteU32(count);
    // Without this seek, the next record would overwrite the first one, right after the count.
    file.Seek(end);
}

void FinishTransferFile(File& file) {
    file.Flush();
    // The placeholder is already part of this length, so overwriting it in place leaves the
    // length, and thus the digest, valid.
    const uint64_t length = file.Length();
    const ValidationDigest header = HexToHeaderBytes(DigestToHex(MakeValidationDigest(length)));
    file.Seek(0);
    file.Write(header.data(), header.size());
    file.Flush();
}

}  // namespace parvox
