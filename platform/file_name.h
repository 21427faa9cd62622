// What a file's name says about its form: the one rule every program applies to an extension.
#pragma once

#include <string_view>

namespace parvox {

// The extension of the path's last part: from its last "." to the end, the dot included, so
// "a.txt" and ".txt" both have ".txt"; empty when that part has no dot ("old.data/backup").
std::string_view FileExtension(std::string_view path);

enum class LetterCase { Exact, Ignored };

// Whether the path's extension is `extension` (with its dot), letters compared as asked (ASCII).
bool HasExtension(std::string_view path, std::string_view extension,
                  LetterCase letterCase = LetterCase::Exact);

}  // namespace parvox
