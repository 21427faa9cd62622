#pragma once

#include <string>
#include <string_view>

namespace parvox {

// Removes leading and trailing white space (space, tab, CR, LF, vertical tab, form feed).
std::string Trim(std::string_view text);
std::u16string Trim(std::u16string_view text);

}  // namespace parvox
