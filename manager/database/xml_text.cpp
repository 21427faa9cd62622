#include "manager/database/xml_text.h"

#include <cstdio>
#include <cstring>

namespace parvox {
namespace {

// Long enough for any reference a writer makes, leading zeros included; a longer run is passed
// through for the parser to judge.
constexpr size_t kMaxReference = 32;

constexpr uint32_t kTooBig = 0x110000;

bool IsHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The value of a complete reference "&#123;" or "&#x7B;", saturated at kTooBig; nothing for
// text that is no numeric reference ("&#;", "&#x;", a letter among the digits).
bool ReferenceValue(std::string_view ref, uint32_t& out) {
    if (ref.size() < 4 || ref.substr(0, 2) != "&#" || ref.back() != ';') return false;
    std::string_view digits = ref.substr(2, ref.size() - 3);
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex) digits.remove_prefix(1);
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9')) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(c) : c - '0');
        if (value >= kTooBig) value = kTooBig;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// Whether the reference read so far can still become a numeric reference.
bool CanContinue(std::string_view held, char next) {
    if (held.size() >= kMaxReference) return false;
    if (held.size() == 1) return next == '#';
    if (held.size() == 2) return next == 'x' || (next >= '0' && next <= '9');
    const bool hex = held[2] == 'x';
    return next == ';' || (hex ? IsHexDigit(next) : (next >= '0' && next <= '9'));
}

void AppendHexReference(std::string& out, uint32_t c) {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "&#x%X;", c);
    out.append(buf, static_cast<size_t>(n));
}

}  // namespace

bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void CharRefRepair::Feed(std::string_view chunk, std::string& out) {
    out.reserve(out.size() + chunk.size());
    size_t i = 0;
    while (i < chunk.size()) {
        if (held_.empty() && pendingHigh_ == 0) {
            // The common case: copy up to the next '&' in one go.
            const void* amp = std::memchr(chunk.data() + i, '&', chunk.size() - i);
            const size_t stop = amp ? static_cast<size_t>(static_cast<const char*>(amp) - chunk.data())
                                    : chunk.size();
            out.append(chunk.data() + i, stop - i);
            i = stop;
            if (i == chunk.size()) break;
        }
        Consume(chunk[i++], out);
    }
}

void CharRefRepair::Consume(char c, std::string& out) {
    if (!held_.empty()) {
        if (CanContinue(held_, c)) {
            held_ += c;
            if (c == ';') EndReference(out);
            return;
        }
        // Not a numeric reference after all: what was held goes out as it came.
        FlushHigh(out);
        out += held_;
        held_.clear();
    }
    if (c == '&') {
        held_.push_back('&');  // held_ is empty here
        return;
    }
    FlushHigh(out);
    out += c;
}

void CharRefRepair::EndReference(std::string& out) {
    uint32_t value = 0;
    std::string ref;
    ref.swap(held_);
    if (!ReferenceValue(ref, value)) {
        FlushHigh(out);
        out += ref;
        return;
    }
    if (IsHigh(value)) {
        FlushHigh(out);
        pendingHigh_ = value;
        return;
    }
    if (IsLow(value) && pendingHigh_ != 0) {
        AppendHexReference(out, JoinSurrogates(pendingHigh_, value));
        pendingHigh_ = 0;
        return;
    }
    FlushHigh(out);
    if (IsXmlChar(value)) {
        out += ref;
    } else {
        AppendHexReference(out, 0xFFFD);
        ++replaced_;
    }
}

void CharRefRepair::FlushHigh(std::string& out) {
    if (pendingHigh_ == 0) return;
    AppendHexReference(out, 0xFFFD);
    ++replaced_;
    pendingHigh_ = 0;
}

void CharRefRepair::Finish(std::string& out) {
    FlushHigh(out);
    out += held_;
    held_.clear();
}

size_t AppendXmlAttribute(std::string& out, std::string_view utf8) {
    size_t dropped = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        switch (b) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\t': out += "&#9;"; continue;
            case '\n': out += "&#10;"; continue;
            case '\r': out += "&#13;"; continue;
            default: break;
        }
        if (b < 0x20) {
            ++dropped;
            continue;
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (b == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) == 0xBE ||
             static_cast<unsigned char>(utf8[i + 2]) == 0xBF)) {
            ++dropped;
            i += 2;
            continue;
        }
        out += static_cast<char>(b);
    }
    return dropped;
}

}  // namespace parvox
