#include "transfer/address.h"

#include <re2/re2.h>

#include <limits>

namespace parvox {
namespace {

RE2::Options LatinOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_longest_match(false);  // leftmost-first: the greedy results of a backtracker
    options.set_log_errors(false);
    options.set_max_mem(64 << 20);
    return options;
}

// The sender and recipient patterns, with the inner "any character" alternations made
// non-capturing: nothing reads them, and a capture per character costs a third of an import.
// Groups: 1 name, 2 address (3 type).
const RE2& SenderPattern() {
    static const RE2 re(R"re("((?:\w|\W)*)" <((?:\w|\W)*)>)re", LatinOptions());
    return re;
}

const RE2& RecipientPattern() {
    static const RE2 re(R"re("((?:\w|\W)*)" <((?:\w|\W)*)> (\d*))re", LatinOptions());
    return re;
}

// Both patterns begin with a double quote, and if they match anywhere they match from the first
// double quote of the text (the name group takes whatever lies before a later start). So the
// search runs anchored there, which spares RE2 its unanchored scan and gives the same groups.
bool MatchFromFirstQuote(const RE2& re, std::string_view text, re2::StringPiece* groups,
                         int count) {
    const size_t quote = text.find('"');
    if (quote == std::string_view::npos) return false;
    const re2::StringPiece input(text.data(), text.size());
    return re.Match(input, quote, input.size(), RE2::ANCHOR_START, groups, count);
}

std::string ToString(const re2::StringPiece& piece) {
    return piece.data() ? std::string(piece.data(), piece.size()) : std::string();
}

}  // namespace

std::string FormatSenderText(std::string_view name, std::string_view address) {
    std::string out;
    out.reserve(name.size() + address.size() + 5);
    AppendAddressText<char>(out, name, address);
    return out;
}

std::u16string FormatSenderText(std::u16string_view name, std::u16string_view address) {
    std::u16string out;
    out.reserve(name.size() + address.size() + 5);
    AppendAddressText<char16_t>(out, name, address);
    return out;
}

std::string FormatRecipientList(const std::vector<AddressEntry>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ';';
        AppendAddressText<char>(out, entries[i].name, entries[i].address, &entries[i].type);
    }
    return out;
}

bool ParseSenderText(std::string_view text, std::string& name, std::string& address) {
    re2::StringPiece groups[3];
    if (!MatchFromFirstQuote(SenderPattern(), text, groups, 3)) return false;
    name = ToString(groups[1]);
    address = ToString(groups[2]);
    return true;
}

bool ParseRecipientEntry(std::string_view text, AddressEntry& out) {
    re2::StringPiece groups[4];
    if (!MatchFromFirstQuote(RecipientPattern(), text, groups, 4)) return false;
    out.name = ToString(groups[1]);
    out.address = ToString(groups[2]);
    out.type = DecimalToInt(std::string_view(groups[3].data(), groups[3].size()));
    return true;
}

RecipientSegments::iterator::iterator(std::string_view line, bool done)
    : line_(line), done_(done) {
    if (!done_) {
        next_ = 0;
        ++*this;
    }
}

RecipientSegments::iterator& RecipientSegments::iterator::operator++() {
    if (next_ == std::string_view::npos) {
        done_ = true;
        return *this;
    }
    const size_t start = next_;
    const size_t semi = line_.find(';', start);
    if (semi == std::string_view::npos) {
        segment_ = line_.substr(start);
        next_ = std::string_view::npos;
    } else {
        segment_ = line_.substr(start, semi - start);
        next_ = semi + 1;
    }
    return *this;
}

size_t RecipientSegments::size() const {
    if (line_.empty()) return 0;
    size_t n = 1;
    for (char c : line_) n += c == ';';
    return n;
}

RecipientSegments SplitRecipientLine(std::string_view line) { return RecipientSegments(line); }

int32_t DecimalToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
            // keep scanning digits without growing
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace parvox
