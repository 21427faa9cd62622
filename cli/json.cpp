/*
 * Turns UTF-8 text into a JSON string literal byte by byte, without checking that the input is
 * valid UTF-8.
 */
#include "cli/json.h"

#include <cstdio>

namespace parvox::cli {

std::string JsonString(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    // The unsigned type matters: as negative chars, the bytes of non-ASCII letters would pass the
    // test for values below 0x20 and be escaped.
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace parvox::cli
