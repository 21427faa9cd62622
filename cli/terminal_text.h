// Texts on a terminal: a crafted message, file name or argument must not clear the screen, set
// the window title, break a line apart or turn the line's text around, so every control
// character, every format character (the bidirectional overrides among them) and every byte
// that is no UTF-8 is escaped.
#pragma once

#include <string>
#include <string_view>

namespace parvox::cli {

// Cells of `page`, `search` and `tree`: UTF-8 text with backslash, CR, LF and tab written as
// "\\", "\r", "\n", "\t"; every other control character (U+0000-U+001F, U+007F, U+0080-U+009F)
// as "\x" and two lowercase hex digits of its code point, e.g. ESC as "\x1b"; a format
// character or a line or paragraph separator (U+200B-U+200F, U+202A-U+202E, U+2060-U+206F,
// U+FEFF, U+00AD, ...) as "\u" and four lowercase hex digits (U+202E as "\u202e"), or "\U" and
// eight beyond U+FFFF; a byte that is not part of a well-formed UTF-8 character as "\x" and
// its two hex digits. Everything else is kept as it is.
std::string EscapeControls(std::string_view utf8);

// A message (an error that names a file, a folder, an argument): the same escapes, except that a
// backslash stays one, so that folder paths such as "Inbox\Family" read as written, and a line
// feed stays a line break, since some messages are several lines.
std::string EscapeMessage(std::string_view utf8);

}  // namespace parvox::cli
