#include "platform/file_name.h"

namespace parvox {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view FileExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view extension, LetterCase letterCase) {
    const std::string_view own = FileExtension(path);
    if (own.size() != extension.size()) return false;
    if (letterCase == LetterCase::Exact) return own == extension;
    for (size_t i = 0; i < own.size(); ++i)
        if (AsciiLower(own[i]) != AsciiLower(extension[i])) return false;
    return true;
}

}  // namespace parvox
