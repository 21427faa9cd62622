// Base64 as the Android SMS backup XML carries an MMS part's bytes: decoded as the text streams
// past, in pieces split anywhere, and written back in pieces; neither side ever holds a whole
// part. Pure functions and small state objects, one per part, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvox {

// Decodes the standard alphabet (RFC 4648, "+/" and "=" padding). Whitespace anywhere (the
// line breaks some writers put every 76 characters) is skipped. The first character that is
// neither, or anything after the padding but the padding's rest and whitespace, makes the text
// broken: the decoder then stops; the bytes it gave out before stay given.
class Base64Decoder {
public:
    // Appends the bytes of the piece to out; false once the text is broken (nothing more is
    // appended from then on).
    bool Feed(std::string_view text, std::string& out);
    // Ends the text: false when it is broken or stops inside a group of four with no byte to
    // give (one lone character). A group cut short after two or three characters, or padding
    // cut short, gives its bytes, as lenient decoders do (the apps always pad).
    bool Finish(std::string& out);
    bool Broken() const { return broken_; }

private:
    uint32_t bits_ = 0;   // the characters of the group read so far, 6 bits each
    int have_ = 0;        // how many
    bool ended_ = false;  // padding seen: only more padding and whitespace may follow
    int padMissing_ = 0;  // the "=" that may still come
    bool broken_ = false;
};

// Encodes bytes given in pieces split anywhere; the text comes out in one line, no padding
// until Finish.
class Base64Encoder {
public:
    void Feed(std::string_view bytes, std::string& out);
    void Finish(std::string& out);

private:
    uint8_t held_[2] = {0, 0};  // the bytes of a group of three not yet complete
    int have_ = 0;
};

// The whole of a short text at once (tests, small parts).
std::string EncodeBase64(std::string_view bytes);

}  // namespace parvox
