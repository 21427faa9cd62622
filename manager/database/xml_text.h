// Character-level rules of the Android SMS backup XML that the XML parser cannot apply itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvox {

// Whether XML 1.0 can carry the code point at all (its Char production).
bool IsXmlChar(uint32_t codePoint);

// The apps write a character beyond the Basic Multilingual Plane as two numeric references to
// its UTF-16 surrogates ("&#55357;&#56832;"), which no conforming parser accepts. This filter
// sits between the file and the parser and rewrites numeric character references only:
// a high surrogate reference directly followed by a low one becomes one reference to the joined
// character; a lone surrogate, or a reference to anything XML 1.0 cannot carry (e.g. "&#0;",
// beyond U+10FFFF), becomes "&#xFFFD;". Every other byte passes unchanged, and no line break
// is added or removed, so the parser's line numbers stay those of the file. The chunks may split
// a reference anywhere. `replaced` counts the references that became U+FFFD.
class CharRefRepair {
public:
    // Appends the repaired form of the chunk to out; a reference cut by the chunk's end is held
    // back until the next chunk.
    void Feed(std::string_view chunk, std::string& out);
    // Appends whatever is still held back; call once after the last chunk.
    void Finish(std::string& out);
    uint64_t Replaced() const { return replaced_; }

private:
    void Consume(char c, std::string& out);
    void EndReference(std::string& out);
    void FlushHigh(std::string& out);

    std::string held_;         // the reference being read ("&#..." so far); empty when none
    uint32_t pendingHigh_ = 0; // a high surrogate waiting for its low half; 0 when none
    uint64_t replaced_ = 0;
};

// The code point of a UTF-16 surrogate pair.
inline uint32_t JoinSurrogates(uint32_t high, uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends UTF-8 text as the content of a double-quoted attribute: &, <, >, " escaped; tab, line
// feed and carriage return as numeric references (a parser turns them into spaces otherwise).
// Characters XML 1.0 cannot carry (controls, U+FFFE, U+FFFF) are left out; returns how many.
size_t AppendXmlAttribute(std::string& out, std::string_view utf8);

}  // namespace parvox
