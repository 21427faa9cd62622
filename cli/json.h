// Minimal JSON text output for the JSON-lines commands.
#pragma once

#include <string>
#include <string_view>

namespace parvox::cli {

// A JSON string literal (quotes included) of UTF-8 text.
std::string JsonString(std::string_view utf8);

}  // namespace parvox::cli
