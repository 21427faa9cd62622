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

const RE2& SenderPattern() {
    static const RE2 re(R"re("((\w|\W)*)" <((\w|\W)*)>)re", LatinOptions());
    return re;
}

const RE2& RecipientPattern() {
    static const RE2 re(R"re("((\w|\W)*)" <((\w|\W)*)> (\d*))re", LatinOptions());
    return re;
}

std::string ToString(const re2::StringPiece& piece) {
    return piece.data() ? std::string(piece.data(), piece.size()) : std::string();
}

}  // namespace

std::string FormatSenderText(std::string_view name, std::string_view address) {
    std::string out;
    out.reserve(name.size() + address.size() + 5);
    out += '"';
    out += name;
    out += "\" <";
    out += address;
    out += '>';
    return out;
}

std::string FormatRecipientList(const std::vector<AddressEntry>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ';';
        out += FormatSenderText(entries[i].name, entries[i].address);
        out += ' ';
        out += std::to_string(entries[i].type);
    }
    return out;
}

bool ParseSenderText(std::string_view text, std::string& name, std::string& address) {
    re2::StringPiece groups[5];
    const re2::StringPiece input(text.data(), text.size());
    if (!SenderPattern().Match(input, 0, input.size(), RE2::UNANCHORED, groups, 5)) return false;
    name = ToString(groups[1]);
    address = ToString(groups[3]);
    return true;
}

bool ParseRecipientEntry(std::string_view text, AddressEntry& out) {
    re2::StringPiece groups[6];
    const re2::StringPiece input(text.data(), text.size());
    if (!RecipientPattern().Match(input, 0, input.size(), RE2::UNANCHORED, groups, 6))
        return false;
    out.name = ToString(groups[1]);
    out.address = ToString(groups[3]);
    out.type = DecimalToInt(std::string_view(groups[5].data(), groups[5].size()));
    return true;
}

std::vector<std::string_view> SplitRecipientLine(std::string_view line) {
    std::vector<std::string_view> segments;
    if (line.empty()) return segments;
    size_t start = 0;
    while (true) {
        const size_t semi = line.find(';', start);
        if (semi == std::string_view::npos) {
            segments.push_back(line.substr(start));
            break;
        }
        segments.push_back(line.substr(start, semi - start));
        start = semi + 1;
    }
    return segments;
}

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
