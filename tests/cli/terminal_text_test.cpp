#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace parvox::cli {
namespace {

TEST(EscapeControls, EveryControlCharacterIsEscapedAndNothingElse) {
    using namespace std::string_literals;
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"plain text, Gr\u00fc\u00dfe \u20ac", "plain text, Gr\u00fc\u00dfe \u20ac"},
        {"a\\b\r\n\tc", "a\\\\b\\r\\n\\tc"},                     // the documented four
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},                // set the window title
        {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},                      // clear the screen
        {"\b\f\v"s + '\0' + "\x1f\x7f", "\\x08\\x0c\\x0b\\x00\\x1f\\x7f"},
        {"\u009b2J \u0085 \u0080 \u009f", "\\x9b2J \\x85 \\x80 \\x9f"},  // C1 controls
        {"\u00a0\u00ff\u0100", "\u00a0\u00ff\u0100"},              // right after C1: kept
        {"\\x1b", "\\\\x1b"},  // a literal text that looks like an escape stays apart from one
        {"", ""},
        // Format characters: a right-to-left override shows "gnp.exe" as "exe.png".
        {"photo\u202egnp.exe", "photo\\u202egnp.exe"},
        {"\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069\u200e\u200f\u061c",
         "\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069\\u200e\\u200f\\u061c"},
        {"zero\u200bwidth\u2060joiner\ufeff\u00ad", "zero\\u200bwidth\\u2060joiner\\ufeff\\u00ad"},
        {"line\u2028para\u2029", "line\\u2028para\\u2029"},  // separators break lines too
        {"tag\U000e0041", "tag\\U000e0041"},                   // beyond U+FFFF: eight digits
        // Bytes that are no UTF-8, each on its own: a lone C1 byte is a CSI to some terminals.
        {"a\x9b" "2Jb\xff\xc3(", "a\\x9b" "2Jb\\xff\\xc3("},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate's bytes are no character
        // Letters of every script and emoji stay as they are.
        {"\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \U0001f600",
         "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \U0001f600"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.want) << c.in;
}

// A message keeps its backslashes (folder paths) and its line breaks (messages of several
// lines), and escapes the rest as a cell does.
TEST(EscapeMessage, AsACellButBackslashesAndLineBreaksStay) {
    EXPECT_EQ(EscapeMessage("Create folder 'Inbox\\Family' error!"),
              "Create folder 'Inbox\\Family' error!");
    EXPECT_EQ(EscapeMessage("SMS Account Initialization Failed.\n'x' is not a phone store."),
              "SMS Account Initialization Failed.\n'x' is not a phone store.");
    EXPECT_EQ(EscapeMessage("'\x1b]0;x\x07\u202e\r\t\n\xff'"),
              "'\\x1b]0;x\\x07\\u202e\\r\\t\n\\xff'");
}

}  // namespace
}  // namespace parvox::cli
