#include "transfer/line_names.h"

#include "platform/codepage.h"

#include <algorithm>

namespace parvox {
namespace {

// The characters LineLookAlike replaces, each with its first choice and its fallback.
struct LookAlikeRow {
    char16_t c;
    char16_t first;
    char16_t fallback;
};
constexpr LookAlikeRow kLookAlikes[] = {
    {u';', u'\uFF1B', u','},  {u'"', u'\u201D', u'\''}, {u'\\', u'\uFF3C', u'/'},
    {u'\n', u' ', u' '},      {u'\r', u' ', u' '},      {u'\0', u'\u2400', u' '},
};

// Texts made only of printable ASCII need no conversion and hold nothing to count.
bool PlainAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
}

template <class Char>
size_t HashOf(std::basic_string_view<Char> text) {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(Char)));
}

}  // namespace

char16_t LineLookAlike(char16_t c, const std::function<bool(char16_t)>& carried) {
    for (const LookAlikeRow& row : kLookAlikes)
        if (row.c == c) return carried(row.first) ? row.first : row.fallback;
    return c;
}

bool CodePageCarries(char16_t c) {
    const std::u16string one(1, c);
    size_t substituted = 0;
    const std::string bytes = WideToAnsi(one, false, substituted);
    return substituted == 0 && AnsiToWide(bytes) == one;
}

LineNames::LineNames() {
    for (const LookAlikeRow& row : kLookAlikes) {
        const char16_t lookAlike = LineLookAlike(row.c, CodePageCarries);
        wide_[static_cast<size_t>(row.c)] = lookAlike;
        bytes_[static_cast<size_t>(row.c)] = WideToAnsi(std::u16string(1, lookAlike));
    }
}

template <class Char>
bool LineNames::Replace(std::basic_string<Char>& text, LineField field) const {
    bool changed = false;
    // A line break that became a space may have made a quote the start of `" <`: again until
    // nothing is left (a quote's look-alike makes nothing new, so this ends on the second pass).
    for (;;) {
        const std::basic_string_view<Char> view(text);
        size_t i = 0;
        while (i < view.size() && !NotCarriedAt(view, i, field)) ++i;
        if (i == view.size()) return changed;
        std::basic_string<Char> out(view.substr(0, i));
        for (; i < view.size(); ++i) {
            if (!NotCarriedAt(view, i, field)) {
                out += view[i];
                continue;
            }
            const size_t ascii = static_cast<size_t>(static_cast<uint16_t>(view[i]));
            if constexpr (sizeof(Char) == 1)
                out += bytes_[ascii];
            else
                out += wide_[ascii];
        }
        text = std::move(out);
        changed = true;
    }
}

std::string LineNames::Carried(std::string_view bytes, LineField field) {
    std::string text(bytes);
    if (Replace(text, field)) Remember(HashOf(bytes), text);
    return text;
}

std::string LineNames::CarriedFromWide(std::u16string_view text, LineField field) {
    std::u16string wide(text);
    bool changed = field == LineField::FolderName && Replace(wide, field);
    size_t substituted = 0;
    std::string bytes = PlainAscii(wide) ? std::string(wide.begin(), wide.end())
                                         : WideToAnsi(wide, /*precompose=*/true, substituted);
    // Checked again on the bytes: precomposition or the code page may have made one.
    changed = Replace(bytes, field) || changed || substituted > 0;
    if (substituted > 0) substituted_ = true;
    if (changed) Remember(HashOf(text), bytes);
    return bytes;
}

void LineNames::Remember(size_t originalHash, std::string written) {
    // One name written two ways (a ";" is kept in a sender's name, not in a recipient's) is two
    // names in the file, each said as it stands there.
    const size_t key = originalHash ^ (std::hash<std::string>()(written) + 0x9e3779b97f4a7c15u +
                                       (originalHash << 6) + (originalHash >> 2));
    if (!seen_.insert(key).second) return;
    if (shown_.size() < kShownNames) shown_.push_back(std::move(written));
}

std::string LineNames::Note() const {
    if (seen_.empty()) return {};
    std::string note = " " + std::to_string(seen_.size()) +
                       (seen_.size() == 1 ? " name " : " names ") + kTextNamesNotCarried;
    for (size_t i = 0; i < shown_.size(); ++i)
        note += (i == 0 ? " \"" : ", \"") + shown_[i] + "\"";
    if (seen_.size() > shown_.size())
        note += " and " + std::to_string(seen_.size() - shown_.size()) + " more";
    return note + ", " + (substituted_ ? kTextWrittenWithSubstitutes : kTextWrittenWithLookAlikes) +
           ".";
}

}  // namespace parvox
