/*
 * Builds the bytes that give a finished PDF a new set of properties without rewriting it: an
 * information object, a cross-reference section for that one object, and a trailer linked to the
 * earlier one. The numbers it needs are read from the file's last bytes, and its offsets count
 * from the file's size, so the result must be appended directly at that size.
 */
#include "manager/document/pdf_info.h"

#include "platform/codepage.h"

#include <cstdio>

namespace parvox::document {
namespace {

// The number after `key` in the last trailer dictionary, or nothing.
std::optional<uint64_t> NumberAfter(std::string_view text, std::string_view key) {
    // Searches from the end, since the last match is the one in force.
    const size_t at = text.rfind(key);
    if (at == std::string_view::npos) return std::nullopt;
    size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    uint64_t n = 0;
    const size_t digits = i;
    // The bound stops the number before it can overflow 64 bits, however many digits follow.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < (uint64_t{1} << 50))
        n = n * 10 + static_cast<uint64_t>(text[i++] - '0');
    if (i == digits) return std::nullopt;
    return n;
}

std::string PdfDate(std::time_t t) {
    std::tm utc{};
    char text[32] = "";
    // If the time can't be converted, text stays empty and the date is "()".
    if (gmtime_r(&t, &utc)) std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
    return std::string("(") + text + ")";
}

}  // namespace

std::string PdfTextString(std::string_view utf8) {
    static const char* hex = "0123456789ABCDEF";
    // A hexadecimal string with a byte order mark, so any character fits and none needs escaping:
    // "A" becomes <FEFF0041>.
    std::string out = "<FEFF";
    for (char16_t unit : Utf8ToWide(utf8)) {
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    }
    return out + ">";
}

std::optional<std::string> PdfInfoUpdate(std::string_view tail, uint64_t size,
                                         const PdfInfo& info) {
    const size_t trailer = tail.rfind("trailer");
    if (trailer == std::string_view::npos) return std::nullopt;
    const std::string_view dict = tail.substr(trailer);
    const auto objects = NumberAfter(dict, "/Size");
    const auto root = NumberAfter(dict, "/Root");
    const auto previous = NumberAfter(tail, "startxref");
    if (!objects || !root || !previous) return std::nullopt;
    std::string update = "\n";
    // The object starts after the leading newline, so in a file of 1000 bytes its offset is 1001.
    const uint64_t infoAt = size + update.size();
    // /Size is one more than the highest object number, so it is the first free one: with /Size 12
    // the new object is 12 and the new /Size 13.
    const std::string number = std::to_string(*objects);
    update += number + " 0 obj\n<<\n/Title " + PdfTextString(info.title) + "\n/Author " +
              PdfTextString(info.author) + "\n/Subject " + PdfTextString(info.subject) +
              "\n/Creator " + PdfTextString(info.creator) + "\n/Producer " +
              PdfTextString(info.producer) + "\n/CreationDate " + PdfDate(info.created) +
              "\n>>\nendobj\n";
    const uint64_t xrefAt = size + update.size();
    char entry[24];
    // An entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter and a
    // two-byte line end.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n",
                  static_cast<unsigned long long>(infoAt));
    update += "xref\n" + number + " 1\n" + entry + "trailer\n<<\n/Size " +
              std::to_string(*objects + 1) + "\n/Root " + std::to_string(*root) +
              " 0 R\n/Info " + number + " 0 R\n/Prev " + std::to_string(*previous) +
              "\n>>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return update;
}

}  // namespace parvox::document
