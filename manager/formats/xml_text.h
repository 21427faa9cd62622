// Character-level rules of the Android SMS backup XML that the XML parser cannot apply itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace parvox {

// Whether XML 1.0 can carry the code point at all (its Char production).
bool IsXmlChar(uint32_t codePoint);

// The apps write a character beyond the Basic Multilingual Plane as two numeric references to
// its UTF-16 surrogates ("&#55357;&#56832;"), which no conforming parser accepts. This filter
// sits between the file and the parser and rewrites numeric character references only:
// a high surrogate reference directly followed by a low one becomes one reference to the joined
// character; a lone surrogate, or a reference to anything XML 1.0 cannot carry (e.g. "&#0;",
// beyond U+10FFFF), becomes "&#xFFFD;". Comments, CDATA sections and processing instructions
// hold no references, so what looks like one there passes unchanged. Every other byte passes
// unchanged, and no line break is added or removed, so the parser's line numbers stay those of
// the file. The chunks may split a reference or a markup delimiter anywhere. `replaced` counts
// the references that became U+FFFD.
class CharRefRepair {
public:
    // Appends the repaired form of the chunk to out; a reference cut by the chunk's end is held
    // back until the next chunk.
    void Feed(std::string_view chunk, std::string& out);
    // Appends whatever is still held back; call once after the last chunk.
    void Finish(std::string& out);
    uint64_t Replaced() const { return replaced_; }

private:
    // Where the byte being read stands: in content or a tag (references count), or inside
    // markup whose end is `end` (they do not).
    enum class Mode { Normal, Comment, CData, Instruction };

    void Consume(char c, std::string& out);
    void EndReference(std::string& out);
    void FlushHigh(std::string& out);
    // Follows "<!--", "<![CDATA[" and "<?" and their ends; true when c belongs to such markup
    // (it has then been appended to out).
    bool TrackMarkup(char c, std::string& out);

    std::string held_;         // the reference being read ("&#..." so far); empty when none
    uint32_t pendingHigh_ = 0; // a high surrogate waiting for its low half; 0 when none
    uint64_t replaced_ = 0;
    Mode mode_ = Mode::Normal;
    std::string opener_;       // the start of "<!--", "<![CDATA[" or "<?" read so far
    size_t closer_ = 0;        // bytes of the current markup's end matched so far
};

// A UTF-16 file as UTF-8, fed in chunks split anywhere (an odd byte or half a surrogate pair
// waits for the next chunk). Line breaks stay where they are. A surrogate without its other
// half becomes a byte that is never valid UTF-8, so the parser refuses it at its line as it
// refuses any malformed character.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(bool bigEndian) : bigEndian_(bigEndian) {}
    void Feed(std::string_view chunk, std::string& out);
    void Finish(std::string& out);

private:
    void Unit(uint16_t unit, std::string& out);

    bool bigEndian_;
    bool haveByte_ = false;
    uint8_t byte_ = 0;
    uint16_t high_ = 0;  // a high surrogate waiting for its low half; 0 when none
};

// The byte order of a file that starts as UTF-16 does (a byte-order mark, or "<" as one 16-bit
// unit); nothing for any other start. `markBytes` tells how many bytes the mark takes.
enum class Utf16Order { None, Little, Big };
Utf16Order DetectUtf16(std::string_view start, size_t& markBytes);

// The code point of a UTF-16 surrogate pair.
inline uint32_t JoinSurrogates(uint32_t high, uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends UTF-8 text as the content of a double-quoted attribute: &, <, >, " escaped; tab, line
// feed and carriage return as numeric references (a parser turns them into spaces otherwise).
// Characters XML 1.0 cannot carry (controls, U+FFFE, U+FFFF) are left out; returns how many.
size_t AppendXmlAttribute(std::string& out, std::string_view utf8);

}  // namespace parvox
