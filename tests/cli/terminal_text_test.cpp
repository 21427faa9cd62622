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
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace parvox::cli
