/*
 * Both directions share one test: a text that passes is copied element by element, while a single
 * other character sends the whole text through the code page.
 */
#include "mobile/store/ansi_text.h"

#include "platform/codepage.h"

#include <algorithm>

namespace parvox {
namespace {

template <typename Char>
bool KeptAsItIs(Char c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison.
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string ToAnsi(std::u16string_view text, bool precompose) {
    if (!std::all_of(text.begin(), text.end(), KeptAsItIs<char16_t>))
        return WideToAnsi(text, precompose);
    return std::string(text.begin(), text.end());
}

std::u16string FromAnsi(std::string_view bytes) {
    if (!std::all_of(bytes.begin(), bytes.end(), KeptAsItIs<char>)) return AnsiToWide(bytes);
    return std::u16string(bytes.begin(), bytes.end());
}

}  // namespace parvox
