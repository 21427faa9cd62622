#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace parvox {
namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { SetCodePage("UTF-8"); }
};

TEST_F(CodePageTest, UnknownNameIsRefusedAndChangesNothing) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    EXPECT_FALSE(SetCodePage("no-such-code-page"));
    EXPECT_FALSE(IsKnownCodePage(""));
    EXPECT_EQ(CurrentCodePage(), "windows-1252");
}

TEST_F(CodePageTest, Windows1252RoundTripAndSubstitute) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    EXPECT_EQ(WideToAnsi(u"Gr\u00fc\u00dfe \u20ac"), "Gr\xfc\xdf" "e \x80");
    EXPECT_EQ(AnsiToWide("Gr\xfc\xdf" "e \x80"), u"Gr\u00fc\u00dfe \u20ac");
    // A character the code page cannot hold becomes a substitute, never an error.
    const std::string s = WideToAnsi(u"a\u4e2db");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'b');
    EXPECT_NE(s[1], '\0');
}

TEST_F(CodePageTest, PrecomposeBeforeConverting) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    const std::u16string decomposed = u"e\u0301";  // e + combining acute
    EXPECT_EQ(WideToAnsi(decomposed, true), "\xe9");
    EXPECT_NE(WideToAnsi(decomposed, false), "\xe9");
    ASSERT_TRUE(SetCodePage("UTF-8"));
    EXPECT_EQ(WideToAnsi(decomposed, true), "\xc3\xa9");
}

TEST_F(CodePageTest, Latin1MapsEveryByteToOneCodePoint) {
    ASSERT_TRUE(SetCodePage("ISO-8859-1"));
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 255u);
    for (int b = 1; b < 256; ++b) EXPECT_EQ(wide[static_cast<size_t>(b - 1)], char16_t(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST_F(CodePageTest, EnvironmentChoosesDefault) {
    setenv("PARVOX_CODEPAGE", "windows-1251", 1);
    EXPECT_EQ(DefaultCodePageName(), "windows-1251");
    setenv("PARVOX_CODEPAGE", "bogus-page", 1);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DefaultCodePageName(), "UTF-8");  // plain ASCII locale falls back to UTF-8
    unsetenv("PARVOX_CODEPAGE");
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace parvox
