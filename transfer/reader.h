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

// The PC program's record reader: lines in the Manager variant, unmatched recipient entries
// dropped, an unmatched sender left empty, calendar times filled where the FILETIMEs allow, the
// text with all its bytes (TextEnd::AllBytes).
// `senderMatched`, when given, tells whether the sender line matched the sender pattern.
RecordRead ReadTransferRecord(File& file, CSmsRec& rec, CSmsRecRecipients& recipients,
                              bool* senderMatched = nullptr);

}  // namespace parvox
