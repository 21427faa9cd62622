/*
 * Converts base64 text and bytes piece by piece, carrying an unfinished group from one Feed to the
 * next. The decoder looks characters up in a table built at compile time, takes whole groups in a
 * fast loop and leaves whitespace, padding and split groups to a path that goes one character at a
 * time. Finish must follow the last Feed, because it gives out what the held group still contains.
 * Afterwards the encoder can start a new text, but the decoder stays ended.
 */
#include "manager/formats/base64.h"

#include <array>

namespace parvox {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's 6-bit value, or one of these.
constexpr uint8_t kSpace = 0xFE;
constexpr uint8_t kPad = 0xFD;
constexpr uint8_t kInvalid = 0xFF;

// Bytes start as kInvalid and the known ones are then overwritten, so a byte not named here breaks
// the text.
constexpr std::array<uint8_t, 256> MakeTable() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kSpace;
    t['='] = kPad;
    return t;
}
constexpr std::array<uint8_t, 256> kTable = MakeTable();

}  // namespace

bool Base64Decoder::Feed(std::string_view text, std::string& out) {
    if (broken_) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* end = p + text.size();
    // Room for every byte the piece can give, written through a pointer; cut to size at the end.
    const size_t start = out.size();
    // With up to three characters held, the piece completes at most one group more than its length
    // divided by four: 5 characters after 3 held ones give 6 bytes, and 5 / 4 * 3 + 3 is 6.
    out.resize(start + text.size() / 4 * 3 + 3);
    char* w = out.data() + start;
    while (p < end) {
        // The common case: whole groups of four alphabet characters.
        if (have_ == 0 && !ended_) {
            while (end - p >= 4) {
                const uint8_t a = kTable[p[0]], b = kTable[p[1]], c = kTable[p[2]],
                              d = kTable[p[3]];
                // Values below 64 have neither top bit, while the three markers have both, so one
                // test finds a special character among the four.
                if ((a | b | c | d) & 0xC0) break;
                // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of
                // "Man".
                const uint32_t v = (uint32_t{a} << 18) | (uint32_t{b} << 12) |
                                   (uint32_t{c} << 6) | d;
                w[0] = static_cast<char>(v >> 16);
                w[1] = static_cast<char>(v >> 8);
                w[2] = static_cast<char>(v);
                w += 3;
                p += 4;
            }
            if (p == end) break;
        }
        const uint8_t v = kTable[*p++];
        if (v == kSpace) continue;
        // Two characters hold 12 bits, one byte and 4 spare bits, hence the shift by 4. Three hold
        // 18, two bytes and 2 spare bits: "TWE=" gives "Ma".
        if (v == kPad && !ended_ && have_ >= 2) {
            // Padding ends a group of two or three characters: the bytes they hold.
            *w++ = static_cast<char>(bits_ >> (have_ == 2 ? 4 : 10));
            if (have_ == 3) *w++ = static_cast<char>(bits_ >> 2);
            padMissing_ = have_ == 2 ? 1 : 0;
            have_ = 0;
            bits_ = 0;
            ended_ = true;
            continue;
        }
        if (v == kPad && ended_ && padMissing_ > 0) {
            --padMissing_;
            continue;
        }
        // Valid padding was taken above, so a "=" that gets here came too early or is one too
        // many.
        if (v == kInvalid || v == kPad || ended_) {
            broken_ = true;
            break;
        }
        bits_ = (bits_ << 6) | v;
        if (++have_ == 4) {
            w[0] = static_cast<char>(bits_ >> 16);
            w[1] = static_cast<char>(bits_ >> 8);
            w[2] = static_cast<char>(bits_);
            w += 3;
            have_ = 0;
            bits_ = 0;
        }
    }
    // Also reached when the text broke, so the bytes decoded before that point are kept.
    out.resize(static_cast<size_t>(w - out.data()));
    return !broken_;
}

bool Base64Decoder::Finish(std::string& out) {
    if (broken_) return false;
    // A single character carries 6 bits, too few for a byte.
    if (have_ == 1) {
        broken_ = true;
        return false;
    }
    if (have_ >= 2) {
        out.push_back(static_cast<char>(bits_ >> (have_ == 2 ? 4 : 10)));
        if (have_ == 3) out.push_back(static_cast<char>(bits_ >> 2));
    }
    have_ = 0;
    bits_ = 0;
    ended_ = true;
    return true;
}

void Base64Encoder::Feed(std::string_view bytes, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    // At most two bytes are held, so n new bytes complete no more than (n + 2) / 3 groups.
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    auto group = [&out](uint32_t v) {
        const char chars[4] = {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63],
                               kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
        out.append(chars, 4);
    };
    // A group begun by an earlier piece is completed first.
    while (have_ > 0 && p < end) {
        if (have_ < 2) {
            held_[have_++] = *p++;
            continue;
        }
        // held_ has room for two bytes; the third goes straight into the group.
        group((uint32_t{held_[0]} << 16) | (uint32_t{held_[1]} << 8) | *p++);
        have_ = 0;
    }
    while (end - p >= 3) {
        group((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
        p += 3;
    }
    while (p < end) held_[have_++] = *p++;
}

void Base64Encoder::Finish(std::string& out) {
    if (have_ == 0) return;
    // One held byte gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    const uint32_t v = (uint32_t{held_[0]} << 16) | (have_ == 2 ? uint32_t{held_[1]} << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(have_ == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
    have_ = 0;
}

std::string EncodeBase64(std::string_view bytes) {
    Base64Encoder e;
    std::string out;
    e.Feed(bytes, out);
    e.Finish(out);
    return out;
}

}  // namespace parvox
