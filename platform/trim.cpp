/*
 * Strips white space from both ends of narrow or UTF-16 text through one shared template,
 * returning a copy.
 */
#include "platform/trim.h"

namespace parvox {
namespace {

template <typename Char>
bool IsSpace(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <typename Char>
std::basic_string<Char> TrimImpl(std::basic_string_view<Char> text) {
    // For two spaces begin reaches 2 and end stays there, giving an empty string.
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return std::basic_string<Char>(text.substr(begin, end - begin));
}

}  // namespace

std::string Trim(std::string_view text) { return TrimImpl(text); }
std::u16string Trim(std::u16string_view text) { return TrimImpl(text); }

}  // namespace parvox
