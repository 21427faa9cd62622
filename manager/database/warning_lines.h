// The Delete All warning carries its line break as a run of spaces (a fixed-width box broke
// the line there). Wherever it is shown, the window's label or `parvox`'s question, the run
// becomes the line break, so the second line starts at "Click 'OK'".
#pragma once

#include <string>
#include <string_view>

namespace parvox {

inline std::string WarningLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t run = 0;
        while (i + run < text.size() && text[i + run] == ' ') ++run;
        if (run >= 2) {
            out += '\n';
            i += run;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace parvox
