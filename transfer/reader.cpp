/*
 * Reads transfer files front to back: first the header, whose digest must match the file's length,
 * then the announced number of records. A record mixes text lines, 32-bit numbers and a
 * length-prefixed subject, with nothing to mark where the next record starts, so each read relies
 * on the one before it having stopped at the right byte. The line and text readers bound what they
 * store, and the record reader turns their failures into a RecordRead value. The checking pass
 * runs the same record reader over the whole file and keeps the first fault it meets.
 */
#include "transfer/reader.h"

#include "platform/filetime.h"
#include "transfer/address.h"
#include "transfer/digest.h"

#include <algorithm>
#include <cstring>

namespace parvox {

// Reads up to a line feed, which is consumed but not returned. At the end of the file the bytes so
// far are returned and `complete` is false, which is how a caller tells a cut line from a finished
// one.
std::string ReadTransferLine(File& file, LineVariant variant, bool* complete, bool* tooLong) {
    std::string line;
    uint8_t byte = 0;
    bool sawLineFeed = false;
    if (tooLong) *tooLong = false;
    while (file.ReadByte(byte)) {
        if (byte == '\n') {
            sawLineFeed = true;
            break;
        }
        if (variant == LineVariant::Mobile) {
            if (byte == '\r') continue;
            if (line.size() >= kMobileLineLimit) continue;  // the rest of a long line is dropped
        } else if (line.size() >= kMaxLineBytes) {
            if (tooLong) *tooLong = true;
            break;
        }
        line += static_cast<char>(byte);
    }
    if (complete) *complete = sawLineFeed;
    return line;
}

namespace {
constexpr uint32_t kShortText = 64 * 1024;
}  // namespace

// Returns true only if all `length` bytes were read. After a short read `out` still holds what was
// there; after a refusal for size it is empty.
bool ReadTransferText(File& file, uint32_t length, std::string& out, bool* tooLong,
                      TextEnd end) {
    // A short text is read as it is: what it allocates is bounded anyway, and asking the file's
    // size costs a system call per record.
    const uint64_t available = length <= kShortText ? length : file.Remaining();
    // A length the file cannot hold is a cut record, whatever its size; one it can hold but
    // beyond the limit is refused before anything is read.
    const bool overLimit = length > kMaxTextBytes && length <= available;
    if (tooLong) *tooLong = overLimit;
    if (overLimit) {
        out.clear();
        return false;
    }
    // Allocation follows what the file holds, not what the length claims: a claimed 3 GiB with 10
    // KiB left allocates 10 KiB and ends as a short read.
    const size_t wanted = static_cast<size_t>(
        std::min<uint64_t>({length, available, uint64_t{kMaxTextBytes}}));
    std::string buffer(wanted, '\0');
    const size_t got = wanted ? file.Read(buffer.data(), wanted) : 0;
    buffer.resize(got);
    if (end == TextEnd::FirstZero) {
        const size_t zero = buffer.find('\0');
        if (zero != std::string::npos) buffer.resize(zero);
    }
    out = std::move(buffer);
    // Compares the bytes read, not the size of `out`, so a text shortened at its first zero byte
    // still counts as complete.
    return got == length;
}

// Must be called with the file at its start. On Valid the file stands at the first record; a file
// that ends before the count fails in the same way as a wrong digest.
HeaderCheck ReadTransferHeader(File& file, uint32_t& count) {
    const uint64_t length = file.Length();
    ValidationDigest header{};
    const size_t got = file.Read(header.data(), header.size());
    if (got != header.size() || !HeaderMatchesLength(header, length))
        return HeaderCheck::ValidationFailed;
    if (!file.ReadU32(count)) return HeaderCheck::ValidationFailed;
    return HeaderCheck::Valid;
}

namespace {
void FillCalendarTime(uint32_t low, uint32_t high, int64_t& out) {
    int64_t t = 0;
    // A time that cannot be converted becomes 0; the record keeps the raw halves beside it.
    out = FileTimeToCalendarTime(FileTime{low, high}, t) ? t : 0;
}
}  // namespace

const char* RecordReadText(RecordRead result) {
    switch (result) {
        case RecordRead::Ok: return "";
        case RecordRead::Truncated: return "unexpected end of file";
        case RecordRead::LineTooLong: return "line longer than 1 MiB";
        case RecordRead::TextTooLong: return "text longer than 16 MiB";
    }
    return "";
}

// Fields come in a fixed order: class, folder, six numbers, recipients, sender, subject.
// Unparsable recipients or senders do not fail the record, they only show in the out parameters.
// On an early return `rec` keeps the fields read so far.
RecordRead ReadTransferRecord(File& file, CSmsRec& rec, CSmsRecRecipients& recipients,
                              bool* senderMatched, RecordLeftOut* leftOut) {
    rec = CSmsRec{};
    recipients.clear();
    RecordLeftOut unread;
    if (leftOut) *leftOut = unread;
    bool tooLong = false;
    auto readLine = [&](std::string& out) {
        // A line cut by the end of the file is not noticed here, but by the next number read,
        // which then returns Truncated.
        out = ReadTransferLine(file, LineVariant::Manager, nullptr, &tooLong);
        return !tooLong;
    };
    if (!readLine(rec.MsgClass) || !readLine(rec.Folder)) return RecordRead::LineTooLong;
    uint32_t flags = 0, size = 0;
    if (!file.ReadU32(rec.LWMTime) || !file.ReadU32(rec.HWMTime) || !file.ReadU32(rec.LWDTime) ||
        !file.ReadU32(rec.HWDTime) || !file.ReadU32(flags) || !file.ReadU32(size))
        return RecordRead::Truncated;
    FillCalendarTime(rec.LWMTime, rec.HWMTime, rec.MTime);
    FillCalendarTime(rec.LWDTime, rec.HWDTime, rec.DTime);
    rec.MsgFlag = static_cast<int32_t>(flags);
    rec.MsgSize = static_cast<int32_t>(size);

    std::string recipientLine;
    if (!readLine(recipientLine)) return RecordRead::LineTooLong;
    for (std::string_view segment : SplitRecipientLine(recipientLine)) {
        AddressEntry entry;
        // `"A" <a> 1;;"B" <b> 1` gives two recipients and one empty piece; a ";" at the end of the
        // line also counts as an empty piece.
        if (!ParseRecipientEntry(segment, entry)) {
            // Left out of the record, and counted for the caller to report.
            ++(segment.empty() ? unread.emptyPieces : unread.recipientEntries);
            continue;
        }
        CSmsRecRecipient r;
        r.RecName = std::move(entry.name);
        r.RecAddress = std::move(entry.address);
        r.RecFlag = entry.type;
        recipients.push_back(std::move(r));
    }
    // Handed over before the sender line is read, so the counts reach the caller even when the
    // rest of the record fails.
    if (leftOut) *leftOut = unread;

    std::string senderLine;
    if (!readLine(senderLine)) return RecordRead::LineTooLong;
    std::string name, address;
    const bool matched = ParseSenderText(senderLine, name, address);
    if (matched) {
        rec.Sender = std::move(name);
        rec.SendAddress = std::move(address);
    }
    if (senderMatched) *senderMatched = matched;
    // An empty sender line loses nothing and is not counted here, although `senderMatched` is
    // false for it.
    if (leftOut) leftOut->senderLine = !matched && !senderLine.empty();

    uint32_t length = 0;
    if (!file.ReadU32(length)) return RecordRead::Truncated;
    if (!ReadTransferText(file, length, rec.Subject, &tooLong, TextEnd::AllBytes))
        return tooLong ? RecordRead::TextTooLong : RecordRead::Truncated;
    return RecordRead::Ok;
}

// Expects the file just behind the header. It is stricter than the record reader: an unreadable
// recipient or sender also ends the check, even if the record was read to its end.
TransferFileCheck CheckTransferRecords(File& file, uint32_t count) {
    TransferFileCheck check;
    CSmsRec rec;
    CSmsRecRecipients recipients;
    for (uint32_t i = 1; i <= count; ++i) {
        bool senderMatched = true;  // stays so when the record ends before its sender line
        RecordLeftOut unread;
        const RecordRead read = ReadTransferRecord(file, rec, recipients, &senderMatched, &unread);
        // The first fault in the file's order: a name with a line break in it shows as a piece
        // that does not parse, and only later as a record cut short.
        const char* reason = nullptr;
        if (unread.recipientEntries > 0 || unread.emptyPieces > 0)
            reason = kTextRecipientUnreadable;
        else if (!senderMatched)
            reason = kTextSenderUnreadable;
        else if (read != RecordRead::Ok)
            reason = RecordReadText(read);
        if (reason) {
            check.failedRecord = i;
            check.reason = reason;
            return check;
        }
        // Set only after the record has passed, so on a fault it stays at the number of good
        // records before it.
        check.recordsRead = i;
    }
    check.bytesAfter = file.Remaining();
    return check;
}

std::string TransferFileCheckText(const TransferFileCheck& check) {
    // Records are numbered from 1, which leaves 0 free to mean that none failed. An empty result
    // means there is nothing to report.
    if (check.failedRecord != 0)
        return "No." + std::to_string(check.failedRecord) + ", " + check.reason;
    if (check.bytesAfter != 0) {
        const bool one = check.bytesAfter == 1;
        return std::to_string(check.bytesAfter) +
               (one ? " byte follows the " : " bytes follow the ") +
               std::to_string(check.recordsRead) + " records the header announces and " +
               (one ? "belongs" : "belong") + " to no record.";
    }
    return {};
}

}  // namespace parvox
