// Letter case of ASCII text, whatever the locale: names the programs define (folder names, file
// extensions) are compared this way.
#pragma once

#include <algorithm>
#include <string_view>

namespace parvox {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b are the same text, ASCII letters compared without regard to case.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace parvox
