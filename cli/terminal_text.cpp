/*
 * Rewrites UTF-8 text so that nothing in it acts on the terminal. Escape decodes one character at
 * a time with ICU and either copies its bytes or appends an escape; the two public functions
 * differ just in the flag that decides how backslash and line feed are written.
 */
#include "cli/terminal_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace parvox::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, const char* prefix, uint32_t code, int digits) {
    out += prefix;
    // Highest digit first: for 0x1b with two digits the shifts are 4 and 0, giving "1" and "b".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xf];
}

// Characters that change how a terminal shows the text around them without being seen.
bool IsInvisibleLayout(UChar32 c) {
    // The test goes by Unicode category, so the set of characters follows the ICU library in use.
    const int8_t type = u_charType(c);
    return type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string Escape(std::string_view utf8, bool message) {
    std::string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        // Advances i past the character or the ill-formed stretch, which is why the loop has no
        // increment; c is negative when the bytes are ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Not UTF-8: each byte of the ill-formed stretch on its own.
            for (int32_t b = start; b < i; ++b) AppendHex(out, "\\x", bytes[b], 2);
            continue;
        }
        switch (c) {
            // In a cell the doubling keeps escapes unambiguous: a typed backslash and n become
            // "\\n", a real line feed "\n". The continue statements go on with the next character,
            // skipping the tests below.
            case '\\': out += message ? "\\" : "\\\\"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += message ? "\n" : "\\n"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        // C0 controls, DEL and C1 controls end at 0x9f, so two digits suffice.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            AppendHex(out, "\\x", static_cast<uint32_t>(c), 2);
        else if (IsInvisibleLayout(c))
            c <= 0xffff ? AppendHex(out, "\\u", static_cast<uint32_t>(c), 4)
                        : AppendHex(out, "\\U", static_cast<uint32_t>(c), 8);
        else
            out.append(utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

}  // namespace

std::string EscapeControls(std::string_view utf8) { return Escape(utf8, false); }

std::string EscapeMessage(std::string_view utf8) { return Escape(utf8, true); }

}  // namespace parvox::cli
