// UTF-16 code units as the bytes of a file, in either byte order.
#pragma once

#include <string>

namespace parvox::test {

inline std::string Utf16Bytes(const std::u16string& units, bool bigEndian) {
    std::string out;
    for (const char16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace parvox::test
