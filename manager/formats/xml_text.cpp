/*
 * Prepares text for an XML parser and escapes text for XML output. CharRefRepair passes each byte
 * through Consume, which first lets TrackMarkup claim comments, CDATA sections and instructions,
 * then collects a numeric reference in held_ and has EndReference keep, join or replace it.
 * Utf16ToUtf8 pairs bytes into units and units into characters. Both keep unfinished input in
 * members between chunks, so their Finish must follow the last Feed. DetectUtf16 and
 * AppendXmlAttribute keep no state.
 */
#include "manager/formats/xml_text.h"

#include <cstdio>
#include <cstring>

namespace parvox {
namespace {

// Long enough for any reference a writer makes, leading zeros included; a longer run is passed
// through for the parser to judge.
constexpr size_t kMaxReference = 32;

// One past the last code point, so IsXmlChar refuses it and an oversized reference ends up as
// U+FFFD.
constexpr uint32_t kTooBig = 0x110000;

// A byte that never occurs in UTF-8.
constexpr char kNeverUtf8 = '\xFF';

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
    // The shortest numeric reference, such as "&#1;", has four bytes.
    if (ref.size() < 4 || ref.substr(0, 2) != "&#" || ref.back() != ';') return false;
    std::string_view digits = ref.substr(2, ref.size() - 3);
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex) digits.remove_prefix(1);
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9')) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(c) : c - '0');
        // Holding the value here keeps a long run of digits from wrapping round to a small,
        // valid-looking number.
        if (value >= kTooBig) value = kTooBig;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// Whether the reference read so far can still become a numeric reference.
bool CanContinue(std::string_view held, char next) {
    // held is at least "&" here, and its length tells which byte may follow. "&#x;" gets through
    // to the ";" and is refused by ReferenceValue, after which it goes out as it came.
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
        // Allowed only while nothing is pending. With a high surrogate waiting, for example, the
        // next byte must reach Consume so that the replacement is written before it.
        if (mode_ == Mode::Normal && opener_.empty() && held_.empty() && pendingHigh_ == 0) {
            // The common case: copy up to the next reference or markup in one go.
            size_t stop = i;
            while (stop < chunk.size() && chunk[stop] != '&' && chunk[stop] != '<') ++stop;
            out.append(chunk.data() + i, stop - i);
            i = stop;
            if (i == chunk.size()) break;
        }
        Consume(chunk[i++], out);
    }
}

bool CharRefRepair::TrackMarkup(char c, std::string& out) {
    if (mode_ != Mode::Normal) {
        out += c;
        const std::string_view end = mode_ == Mode::Comment ? std::string_view("-->")
                                     : mode_ == Mode::CData ? std::string_view("]]>")
                                                            : std::string_view("?>");
        // closer_ counts the bytes of the end matched so far and survives a chunk boundary: for
        // "-->" it goes 1, 2 and then the mode returns to Normal.
        if (c == end[closer_]) {
            if (++closer_ == end.size()) {
                mode_ = Mode::Normal;
                closer_ = 0;
            }
        } else if (c == end[0]) {
            // "--->" and "]]]>" still end: the last two bytes read are the end's first two.
            closer_ = closer_ >= 2 && end[1] == end[0] ? 2 : 1;
        } else {
            closer_ = 0;
        }
        return true;
    }
    static constexpr std::string_view kComment = "<!--", kCData = "<![CDATA[";
    std::string next;
    // opener_ is left empty unless the text can still become one of the openers. Its earlier bytes
    // are already in the output, so only c remains to be written.
    next.swap(opener_);
    next += c;
    Mode mode = Mode::Normal;
    if (next == "<?") mode = Mode::Instruction;
    else if (next == kComment) mode = Mode::Comment;
    else if (next == kCData) mode = Mode::CData;
    else if (kComment.substr(0, next.size()) == next || kCData.substr(0, next.size()) == next)
        opener_ = next;
    else
        return false;  // an element's tag: c is read as any other byte
    out += c;
    mode_ = mode;
    closer_ = 0;
    return true;
}

void CharRefRepair::Consume(char c, std::string& out) {
    // Runs before the test for references, which is why an "&" inside a comment is never held
    // back.
    if ((mode_ != Mode::Normal || !opener_.empty()) && TrackMarkup(c, out)) return;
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
    // Any byte between two surrogate references separates them: the high one becomes U+FFFD here,
    // and the low one is later replaced as well.
    FlushHigh(out);
    out += c;
    if (c == '<') opener_.push_back('<');  // opener_ is empty here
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
    // The high half is held until the next input decides. "&#55357;" (D83D) waits, "&#56832;"
    // (DE00) joins it, and "&#x1F600;" is written. A second high half in a row replaces the first
    // and waits in its turn.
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
    // A low surrogate without a high one before it also gets here and fails IsXmlChar. A valid
    // reference keeps its own spelling.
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

// The surrogate precedes any held text in the file, so it is flushed first. A cut-off reference
// goes out as it stands.
void CharRefRepair::Finish(std::string& out) {
    FlushHigh(out);
    out += held_;
    held_.clear();
}

Utf16Order DetectUtf16(std::string_view start, size_t& markBytes) {
    markBytes = 0;
    // Needs the first two bytes of the file at once; a shorter start is reported as None.
    if (start.size() < 2) return Utf16Order::None;
    const auto b0 = static_cast<unsigned char>(start[0]);
    const auto b1 = static_cast<unsigned char>(start[1]);
    if (b0 == 0xFF && b1 == 0xFE) {
        markBytes = 2;
        return Utf16Order::Little;
    }
    if (b0 == 0xFE && b1 == 0xFF) {
        markBytes = 2;
        return Utf16Order::Big;
    }
    // No mark, but "<" as a 16-bit unit shows the order; markBytes stays 0, so the "<" is kept as
    // content.
    if (b0 == '<' && b1 == 0) return Utf16Order::Little;
    if (b0 == 0 && b1 == '<') return Utf16Order::Big;
    return Utf16Order::None;
}

void Utf16ToUtf8::Feed(std::string_view chunk, std::string& out) {
    out.reserve(out.size() + chunk.size());
    for (const char ch : chunk) {
        const auto b = static_cast<uint8_t>(ch);
        if (!haveByte_) {
            byte_ = b;
            haveByte_ = true;
            continue;
        }
        haveByte_ = false;
        Unit(static_cast<uint16_t>(bigEndian_ ? (byte_ << 8) | b : (b << 8) | byte_), out);
    }
}

void Utf16ToUtf8::Unit(uint16_t unit, std::string& out) {
    if (high_ != 0) {
        const uint16_t high = high_;
        high_ = 0;
        if (IsLow(unit)) {
            AppendUtf8(out, JoinSurrogates(high, unit));
            return;
        }
        // The unit after a lone high surrogate is not swallowed: it goes on to the tests below and
        // may itself be a high surrogate that starts a new pair.
        out += kNeverUtf8;
    }
    if (IsHigh(unit)) high_ = unit;
    else if (IsLow(unit)) out += kNeverUtf8;
    else AppendUtf8(out, unit);
}

void Utf16ToUtf8::Finish(std::string& out) {
    // An odd last byte and a waiting high surrogate together still give a single invalid byte.
    if (high_ != 0 || haveByte_) out += kNeverUtf8;
    high_ = 0;
    haveByte_ = false;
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
        // Tab, line feed and carriage return were written as references above, so only the
        // controls XML 1.0 cannot carry get here.
        if (b < 0x20) {
            ++dropped;
            continue;
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (b == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) == 0xBE ||
             static_cast<unsigned char>(utf8[i + 2]) == 0xBF)) {
            ++dropped;
            // The loop's own step adds the third byte, and the whole character counts as one
            // dropped.
            i += 2;
            continue;
        }
        out += static_cast<char>(b);
    }
    return dropped;
}

}  // namespace parvox
