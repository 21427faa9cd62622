// The engines' conversions between the phone's wide texts and the ANSI code page, with a
// shortcut for texts made only of tab, line feed, carriage return and printable ASCII: every
// code page the programs accept keeps those byte for byte both ways (a code page that does not
// is refused), and precomposition leaves them alone. Anything else goes through the code page.
#pragma once

#include <string>
#include <string_view>

namespace parvox {

std::string ToAnsi(std::u16string_view text, bool precompose);
std::u16string FromAnsi(std::string_view bytes);

}  // namespace parvox
