// Reading transfer files. Nothing here trusts the sizes in the file: a line or a text can never
// take more memory than what is left of the file, nor more than the limits below (far above any
// real message), and a record that the end of the file cuts short is reported as truncated.
#pragma once

#include "platform/file.h"
#include "transfer/record.h"

#include <cstdint>
#include <string>

namespace parvox {

enum class LineVariant {
    Manager,  // keeps every byte but the LF; no length limit
    Mobile,   // drops every CR; keeps at most kMobileLineLimit bytes and skips the rest
};

inline constexpr size_t kMobileLineLimit = 1023;
// The longest line (class, folder, recipients, sender) and text a record may carry.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;  // 1 MiB
inline constexpr size_t kMaxTextBytes = size_t{1} << 24;  // 16 MiB

// Reads up to and including the next LF (or to the end of the file) and returns the line's
// bytes without the LF. `complete` is false when the file ended before an LF. A Manager line
// stops after kMaxLineBytes: `tooLong` is then set, `complete` false, and the rest is unread.
std::string ReadTransferLine(File& file, LineVariant variant, bool* complete = nullptr,
                             bool* tooLong = nullptr);

// Where a counted text ends. The phone's store holds zero-terminated strings, so the phone's
// reader keeps a text up to its first zero byte; the PC's database keeps every byte, so that
// nothing of a text is lost on its way in and an export writes it out again unchanged.
enum class TextEnd { FirstZero, AllBytes };

// Reads a counted text of `length` bytes and keeps it up to the first zero byte, or whole with
// TextEnd::AllBytes. Returns false when the file holds fewer than `length` bytes (what there
// is, up to the limit, is kept), or when `length` exceeds kMaxTextBytes though the file holds it
// (then `tooLong` is set and nothing is read). Never allocates more than the rest of the file or
// the limit.
bool ReadTransferText(File& file, uint32_t length, std::string& out, bool* tooLong = nullptr,
                      TextEnd end = TextEnd::FirstZero);

enum class HeaderCheck { Valid, ValidationFailed };

// Reads the 16 header bytes and compares them with the digest of the file's length; on success
// also reads the record count. A file too short to hold header and count fails validation.
HeaderCheck ReadTransferHeader(File& file, uint32_t& count);

enum class RecordRead { Ok, Truncated, LineTooLong, TextTooLong };

// Why a record could not be read, as the PC program reports it: "unexpected end of file",
// "line longer than 1 MiB", "text longer than 16 MiB"; empty for Ok.
const char* RecordReadText(RecordRead result);

// What the PC reader left out of a record's address lines, so that nothing is dropped without
// the caller being able to say so.
struct RecordLeftOut {
    uint32_t recipientEntries = 0;  // pieces of the recipient line holding something that did
                                    // not match the recipient pattern
    uint32_t emptyPieces = 0;       // empty pieces (a ";" at either end or two together): they
                                    // hold nothing, but the phone refuses them
    bool senderLine = false;        // a sender line holding something that did not match
    bool Anything() const { return recipientEntries > 0 || senderLine; }
};

// The PC program's record reader: lines in the Manager variant, unmatched recipient entries
// left out, an unmatched sender left empty, calendar times filled where the FILETIMEs allow, the
// text with all its bytes (TextEnd::AllBytes).
// `senderMatched`, when given, is set once the sender line has been read: whether it matched
// the sender pattern (an empty line does not). `leftOut`, when given, says what was left out.
RecordRead ReadTransferRecord(File& file, CSmsRec& rec, CSmsRecRecipients& recipients,
                              bool* senderMatched = nullptr, RecordLeftOut* leftOut = nullptr);

// Why a record does not read back whole, beside RecordReadText's reasons.
inline constexpr const char* kTextRecipientUnreadable = "a recipient entry does not parse";
inline constexpr const char* kTextSenderUnreadable = "the sender line does not parse";

// Reading back every record of a file whose header was read, as `parvox verify` does: the first
// record that does not read back whole, as both programs need it (cut short or over a limit, a
// piece of its recipient line or its sender line that does not parse: the PC leaves those out,
// the phone refuses the record), and what follows the last record, which every reader skips.
struct TransferFileCheck {
    uint32_t recordsRead = 0;   // records that read back whole
    uint32_t failedRecord = 0;  // the first that did not (numbered from 1), or 0
    std::string reason;         // why it did not
    uint64_t bytesAfter = 0;    // bytes after the last record, when every record read back
    bool Whole() const { return failedRecord == 0 && bytesAfter == 0; }
};
TransferFileCheck CheckTransferRecords(File& file, uint32_t count);
// What a check that is not Whole found: "No.N, REASON", or "N bytes follow the M records the
// header announces and belong to no record."; empty for a whole file.
std::string TransferFileCheckText(const TransferFileCheck& check);

}  // namespace parvox
