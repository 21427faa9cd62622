#include "cli/terminal_text.h"

namespace parvox::cli {

std::string EscapeControls(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    auto hex = [&](unsigned code) {
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 0xf];
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    hex(c);
                } else if (c == 0xc2 && i + 1 < utf8.size() &&
                           (static_cast<unsigned char>(utf8[i + 1]) & 0xe0) == 0x80) {
                    // U+0080-U+009F, the C1 controls (CSI among them), encoded as C2 80-9F.
                    hex(static_cast<unsigned char>(utf8[++i]));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace parvox::cli
