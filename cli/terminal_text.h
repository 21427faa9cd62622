// Texts from imported messages on a terminal: a crafted message must not clear the screen,
// set the window title or break a line apart, so every control character is escaped.
#pragma once

#include <string>
#include <string_view>

namespace parvox::cli {

// UTF-8 text with backslash, CR, LF and tab written as "\\", "\r", "\n", "\t", and every other
// control character (U+0000-U+001F, U+007F, U+0080-U+009F) as "\x" and two lowercase hex digits
// of its code point, e.g. ESC as "\x1b". Everything else is kept as it is.
std::string EscapeControls(std::string_view utf8);

}  // namespace parvox::cli
