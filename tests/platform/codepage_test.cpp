/*
 * Checks the code page setting and the conversions that depend on it. The setting is shared state:
 * SetCodePage takes only a name, and later conversions between bytes, UTF-16 and UTF-8 follow the
 * last name it accepted. A test that converts therefore selects its page first, and the fixture
 * puts UTF-8 back. The remaining tests cover which names are refused, with what message, and how
 * the environment picks the default.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace parvox {
namespace {

class CodePageTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so a page selected by one test does not reach
    // the next one in the same process.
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
    // The literal is split after \xdf because a hex escape swallows all hex digits that follow it,
    // and the "e" would count as one.
    EXPECT_EQ(WideToAnsi(u"Gr\u00fc\u00dfe \u20ac"), "Gr\xfc\xdf" "e \x80");
    EXPECT_EQ(AnsiToWide("Gr\xfc\xdf" "e \x80"), u"Gr\u00fc\u00dfe \u20ac");
    // A character the code page cannot hold becomes a substitute, never an error.
    const std::string s = WideToAnsi(u"a\u4e2db");
    // One byte per character, the substitute included. Its value is left open except that it must
    // not be NUL, which would cut a C string short. The ASSERT guards the indexing below.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'b');
    EXPECT_NE(s[1], '\0');
}

TEST_F(CodePageTest, PrecomposeBeforeConverting) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    const std::u16string decomposed = u"e\u0301";  // e + combining acute
    // With true, e and U+0301 first become U+00E9, which is the byte E9 here and C3 A9 in UTF-8.
    // With false the accent stays a character of its own, for which windows-1252 has no byte.
    EXPECT_EQ(WideToAnsi(decomposed, true), "\xe9");
    EXPECT_NE(WideToAnsi(decomposed, false), "\xe9");
    ASSERT_TRUE(SetCodePage("UTF-8"));
    EXPECT_EQ(WideToAnsi(decomposed, true), "\xc3\xa9");
}

TEST_F(CodePageTest, Latin1MapsEveryByteToOneCodePoint) {
    ASSERT_TRUE(SetCodePage("ISO-8859-1"));
    std::string all;
    // Starts at 1 to leave NUL out, so byte b sits at index b - 1: 0x80 is at index 127 and must
    // read as U+0080.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 255u);
    for (int b = 1; b < 256; ++b) EXPECT_EQ(wide[static_cast<size_t>(b - 1)], char16_t(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

// The transfer file's syntax is ASCII: a code page that gives its bytes other meanings, or
// keeps a shift state between characters, cannot carry it.
TEST_F(CodePageTest, OnlyAsciiCompatibleCodePagesAreUsable) {
    struct Case {
        const char* name;
        CodePageCheck want;
    };
    const Case cases[] = {
        {"UTF-8", CodePageCheck::Usable},
        {"windows-1252", CodePageCheck::Usable},
        {"ISO-8859-1", CodePageCheck::Usable},
        {"windows-1251", CodePageCheck::Usable},
        {"windows-932", CodePageCheck::Usable},  // double-byte, ASCII kept
        {"GB18030", CodePageCheck::Usable},
        {"UTF-16", CodePageCheck::NotAsciiCompatible},
        {"UTF-16LE", CodePageCheck::NotAsciiCompatible},
        {"UTF-16BE", CodePageCheck::NotAsciiCompatible},
        {"UTF-32", CodePageCheck::NotAsciiCompatible},
        {"UTF-32LE", CodePageCheck::NotAsciiCompatible},
        {"ibm-037", CodePageCheck::NotAsciiCompatible},  // EBCDIC
        {"ibm-930", CodePageCheck::NotAsciiCompatible},  // stateful EBCDIC
        {"BOCU-1", CodePageCheck::NotAsciiCompatible},
        {"SCSU", CodePageCheck::NotAsciiCompatible},
        {"UTF-7", CodePageCheck::NotAsciiCompatible},
        {"ISO-2022-JP", CodePageCheck::NotAsciiCompatible},
        {"HZ", CodePageCheck::NotAsciiCompatible},
        {"no-such-code-page", CodePageCheck::Unknown},
        {"", CodePageCheck::Unknown},
    };
    // A usable page to start from. The usable names come first in the table, so while the refused
    // ones are tried the current page should remain the last accepted, GB18030.
    ASSERT_TRUE(SetCodePage("windows-1252"));
    for (const Case& c : cases) {
        EXPECT_EQ(CheckCodePage(c.name), c.want) << c.name;
        EXPECT_EQ(SetCodePage(c.name), c.want == CodePageCheck::Usable) << c.name;
        // An empty refusal text means the name is accepted, so the three functions must agree on
        // each name.
        EXPECT_EQ(CodePageRefusal(c.name).empty(), c.want == CodePageCheck::Usable) << c.name;
        if (c.want != CodePageCheck::Usable) {
            EXPECT_NE(CurrentCodePage(), c.name);
        }
    }
    EXPECT_EQ(CodePageRefusal("UTF-16"),
              "code page 'UTF-16' is not ASCII-compatible; transfer files need one that keeps "
              "ASCII bytes as they are (e.g. UTF-8, windows-1252)");
    EXPECT_EQ(CodePageRefusal("nope"), "unknown code page 'nope'");
}

TEST_F(CodePageTest, EnvironmentChoosesDefault) {
    setenv("PARVOX_CODEPAGE", "windows-1251", 1);
    EXPECT_EQ(DefaultCodePageName(), "windows-1251");
    setenv("PARVOX_CODEPAGE", "UTF-16", 1);
    // LC_ALL outranks LC_CTYPE and LANG, so the locale of the machine running the test cannot
    // decide the fallback.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DefaultCodePageName(), "UTF-8");  // never a code page that cannot carry the files
    setenv("PARVOX_CODEPAGE", "bogus-page", 1);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(DefaultCodePageName(), "UTF-8");  // plain ASCII locale falls back to UTF-8
    unsetenv("PARVOX_CODEPAGE");
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace parvox
