#include "mobile/store/ansi_text.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

// The engines' shortcut for plain ASCII gives exactly what the code page gives, in every kind
// of code page the programs accept, for texts on both sides of the shortcut's edge.
TEST(AnsiText, TheAsciiShortcutGivesWhatTheCodePageGives) {
    const std::u16string texts[] = {u"",
                                    u"plain text, 12:30 \"quoted\" <+49> ;~",
                                    u"tab\tline\nreturn\r",
                                    u"escape \x1b and delete \x7f",
                                    u"Grüße, Zoë: 5 €",
                                    u"e\u0301 composed on the way",
                                    u"日本語"};
    for (const char* codePage : {"windows-1252", "UTF-8", "ISO-8859-1", "windows-932"}) {
        ASSERT_TRUE(SetCodePage(codePage)) << codePage;
        for (const std::u16string& text : texts) {
            for (bool precompose : {false, true})
                EXPECT_EQ(ToAnsi(text, precompose), WideToAnsi(text, precompose)) << codePage;
            const std::string bytes = WideToAnsi(text);
            EXPECT_EQ(FromAnsi(bytes), AnsiToWide(bytes)) << codePage;
        }
        const std::string raw = "\x81\x5c ascii after a lead byte \x1b";
        EXPECT_EQ(FromAnsi(raw), AnsiToWide(raw)) << codePage;
    }
}

}  // namespace
}  // namespace parvox::test
