// The PDF's document properties beyond what Qt's writer sets (it writes the title and creator
// but has no author): an incremental update appended to the finished file, as the PDF format
// provides for changes, with a new information dictionary (title, author, subject, creator,
// producer, creation date) that the file's new trailer points to. Pure; no Qt.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace parvox::document {

struct PdfInfo {
    std::string title, author, subject, creator, producer;  // UTF-8
    std::time_t created = 0;
};

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal ("<FEFF0041>").
std::string PdfTextString(std::string_view utf8);

// The bytes to append to a PDF of `size` bytes whose last bytes are `tail` (at least its
// trailer and startxref): nothing when the tail holds no trailer with /Size and /Root and no
// startxref to follow.
std::optional<std::string> PdfInfoUpdate(std::string_view tail, uint64_t size,
                                         const PdfInfo& info);

}  // namespace parvox::document
