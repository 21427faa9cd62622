// How much of a long text the pages lay out: the cut by characters and by lines, and the note.
#include "manager/ui/long_text.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace parvox::ui {
namespace {

// Runs texts through CutText and checks where the cut falls and how much it leaves out. The two
// results use different units: shown is a position in UTF-16 units, moreCharacters counts whole
// characters, so a surrogate pair adds two to the first but one to the second.
struct CutCase {
    const char* name;
    QString text;
    qsizetype maxChars, maxLines;
    TextCut expected;
};

QString Repeat(const QString& piece, qsizetype times) { return piece.repeated(times); }

TEST(CutText, BoundsCharactersAndLines) {
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two units
    const qsizetype mib = qsizetype(1) << 20;
    // Whichever limit is reached first decides. 100k short lines stop at 60 lines of five
    // characters less the last break, 299, as that break counts with the rest. Lines of 1001
    // characters reach 3000 characters long before 60 lines. CR LF is one break but two
    // characters, and a cut that would split it moves back before the CR.
    const CutCase cases[] = {
        {"empty", "", 10, 2, {0, 0}},
        {"short", "hello", 10, 2, {5, 0}},
        {"exactly the limit", "abcde", 5, 1, {5, 0}},
        {"one over", "abcdef", 5, 1, {5, 1}},
        {"a pair is one character", "abcd" + grin + "e", 5, 1, {6, 1}},
        {"never half a pair", "abcd" + grin + "e", 4, 1, {4, 2}},
        {"lines: the break goes with the rest", "a\nb\nc", 100, 2, {3, 2}},
        {"a final break starts no line", "a\nb\n", 100, 2, {4, 0}},
        {"CR LF is one break", "a\r\nb\r\nc", 100, 2, {4, 3}},
        {"a lone CR is a break", "a\rb\rc", 100, 2, {3, 2}},
        {"never between CR and LF", "ab\r\ncd", 3, 10, {2, 4}},
        {"a break within the characters", "ab\ncd", 3, 10, {3, 2}},
        {"1 MiB without spaces", Repeat("x", mib), 3000, 60, {3000, mib - 3000}},
        {"100k short lines", Repeat("line\n", 100000), 3000, 60, {60 * 5 - 1, 500000 - 299}},
        {"long lines: characters first", Repeat(Repeat("y", 1000) + "\n", 100), 3000, 60,
         {3000, 100 * 1001 - 3000}},
        {"any number of lines", Repeat("z\n", 5000), 500, kAnyLines, {500, 10000 - 500}},
    };
    for (const CutCase& c : cases) {
        const TextCut cut = CutText(c.text, c.maxChars, c.maxLines);
        EXPECT_EQ(cut.shown, c.expected.shown) << c.name;
        EXPECT_EQ(cut.moreCharacters, c.expected.moreCharacters) << c.name;
    }
}

TEST(CutText, CountsCharactersNotUnits) {
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(CharacterCount(u"abc"), 3);
    EXPECT_EQ(CharacterCount(grin + grin + "x"), 3);
    // What is left out of a text of pairs is counted in characters too.
    const QString pairs = grin.repeated(10);
    // Four of the ten pairs fit, which is 8 units; the other six count as 6, not 12.
    EXPECT_EQ(CutText(pairs, 4, 10), (TextCut{8, 6}));
}

TEST(MoreCharactersNote, SaysHowMuchIsLeftOutAndWhereItIs) {
    // 1045576 is what the 1 MiB case above leaves out: 1048576 - 3000.
    const QString note = MoreCharactersNote(1045576);
    // The number is formatted through QLocale here too, so the expectation holds whatever digit
    // grouping the default locale uses.
    EXPECT_TRUE(note.startsWith("... [" + QLocale().toString(qsizetype(1045576)) +
                                " more characters"))
        << note.toStdString();
    EXPECT_TRUE(note.contains("Message Edit")) << note.toStdString();
    EXPECT_TRUE(note.endsWith(']'));
}

}  // namespace
}  // namespace parvox::ui
