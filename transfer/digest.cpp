/*
 * Turns a file's length into the 16-byte MD5 digest for its header and converts digests to and
 * from hexadecimal. The check recomputes the digest from the length alone, so the file's contents
 * play no part in it.
 */
#include "transfer/digest.h"

#include "transfer/md5.h"

namespace parvox {

ValidationDigest MakeValidationDigest(uint64_t fileLength) {
    // The length is printed as the signed 32-bit value of its low word.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(fileLength));
    // A length of 3000000000 exceeds the signed 32-bit range and is hashed as "-1294967296" plus
    // the suffix.
    std::string text = std::to_string(low);
    text += kValidationSuffix;
    return Md5::Of(text);
}

std::string DigestToHex(const ValidationDigest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0f];
    }
    return out;
}

namespace {
uint8_t HexValue(char c) {
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}
}  // namespace

ValidationDigest HexToHeaderBytes(std::string_view hex) {
    ValidationDigest out{};
    for (size_t i = 0; i < out.size(); ++i) {
        // Missing digits count as '0': "abc" gives the bytes 0xab and 0xc0, then zeros.
        const char hi = 2 * i < hex.size() ? hex[2 * i] : '0';
        const char lo = 2 * i + 1 < hex.size() ? hex[2 * i + 1] : '0';
        out[i] = static_cast<uint8_t>((HexValue(hi) << 4) | HexValue(lo));
    }
    return out;
}

bool HeaderMatchesLength(const ValidationDigest& header, uint64_t fileLength) {
    return DigestToHex(header) == DigestToHex(MakeValidationDigest(fileLength));
}

}  // namespace parvox
