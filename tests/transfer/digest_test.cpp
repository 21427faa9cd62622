/*
 * Pins down the digest that heads a transfer file, from the bottom up. Md5 is held to published
 * vectors and to its own incremental form, then MakeValidationDigest to Md5 over a spelled-out
 * text, and last the hex conversions and HeaderMatchesLength. The later expectations lean on
 * Md5::Of, so when several tests fail, start with the first.
 */
#include "transfer/digest.h"
#include "transfer/md5.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

std::string Hex(const Md5::Digest& d) { return DigestToHex(d); }

TEST(Md5, Rfc1321TestSuite) {
    const struct {
        const char* input;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(Md5::Of(c.input)), c.hex) << c.input;
}

TEST(Md5, IncrementalUpdatesEqualOneShot) {
    std::string text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    Md5 md5;
    // Pieces of 13 bytes do not line up with MD5's 64-byte blocks, so the buffering between
    // updates is exercised. The last piece is 12 bytes, as substr stops at the end.
    for (size_t i = 0; i < text.size(); i += 13) md5.Update(std::string_view(text).substr(i, 13));
    EXPECT_EQ(md5.Final(), Md5::Of(text));
}

// The low 32 bits are printed as a signed number: 0xFFFFFFFF becomes -1, and 0x100000014 keeps
// only 0x14, which is 20.
TEST(ValidationDigest, IsMd5OfSignedLowWordAndSuffix) {
    EXPECT_EQ(kValidationSuffix, "ParvoxTransfer2010");
    EXPECT_EQ(kValidationSuffix.size(), 18u);
    const struct {
        uint64_t length;
        const char* text;
    } cases[] = {
        {20, "20ParvoxTransfer2010"},
        {0, "0ParvoxTransfer2010"},
        {0xFFFFFFFFull, "-1ParvoxTransfer2010"},
        {0x80000000ull, "-2147483648ParvoxTransfer2010"},
        {0x100000014ull, "20ParvoxTransfer2010"},  // only the low 32 bits count
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeValidationDigest(c.length), Md5::Of(c.text)) << c.text;
}

TEST(ValidationDigest, HexFormAndHeaderBytes) {
    ValidationDigest d{};
    d[0] = 0x0a;
    d[1] = 0xf0;
    d[15] = 0x01;
    const std::string hex = DigestToHex(d);
    EXPECT_EQ(hex, "0af00000000000000000000000000001");
    EXPECT_EQ(HexToHeaderBytes(hex), d);
    // Digits other than 1-9 and a-f, '0' included, read as 0.
    EXPECT_EQ(HexToHeaderBytes("AFg0z9")[0], 0x00);
    // The pairs are "AF", "g0" and "z9". In the third, z counts as 0 and 9 stays, giving 0x09.
    EXPECT_EQ(HexToHeaderBytes("AFg0z9")[2], 0x09);
    EXPECT_EQ(HexToHeaderBytes("1f")[0], 0x1f);
}

TEST(ValidationDigest, HeaderMatchesOnlyItsLength) {
    const ValidationDigest d = MakeValidationDigest(1234);
    EXPECT_TRUE(HeaderMatchesLength(d, 1234));
    // Being one byte off in either direction must already fail.
    EXPECT_FALSE(HeaderMatchesLength(d, 1233));
    EXPECT_FALSE(HeaderMatchesLength(d, 1235));
    EXPECT_FALSE(HeaderMatchesLength(ValidationDigest{}, 1234));
}

}  // namespace
}  // namespace parvox
