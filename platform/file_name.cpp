/*
 * Cuts the extension off a path as a view, without touching the disk, and compares it with a
 * wanted one.
 */
#include "platform/file_name.h"

#include "platform/ascii.h"

namespace parvox {

std::string_view FileExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // The view points into the caller's characters and must not outlive them.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view extension, LetterCase letterCase) {
    const std::string_view own = FileExtension(path);
    return letterCase == LetterCase::Exact ? own == extension
                                           : EqualIgnoringAsciiCase(own, extension);
}

}  // namespace parvox
