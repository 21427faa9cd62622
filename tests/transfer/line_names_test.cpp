/*
 * Follows names from a writer to the line and back. LineLookAlike chooses a replacement for a
 * character, NotCarriedAt decides whether a field refuses the character at a position, and
 * LineNames applies this to whole names and keeps count for its note. The round trips format the
 * carried names and parse them again with the address functions. The code page set by SetCodePage
 * is shared state that the conversions depend on, so tests set the one they need first and go back
 * to UTF-8 at the end.
 */
#include "platform/codepage.h"
#include "transfer/address.h"
#include "transfer/line_names.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace parvox {


namespace {

using namespace std::literals;

// What the readers make of a recipient line: every piece must parse, or the line is not what
// was written.
std::optional<std::vector<AddressEntry>> ReadRecipientLine(const std::string& line) {
    std::vector<AddressEntry> out;
    for (std::string_view segment : SplitRecipientLine(line)) {
        AddressEntry e;
        // One bad segment voids the whole line: skipping it would hide a name that had broken its
        // entry apart.
        if (!ParseRecipientEntry(segment, e)) return std::nullopt;
        out.push_back(e);
    }
    return out;
}

// These two stand in for a code page that holds everything or nothing, so both choices can be
// tested without setting one.
bool AllCarried(char16_t) { return true; }
bool NoneCarried(char16_t) { return false; }

TEST(LineLookAlike, FirstChoiceWhereCarriedElseAsciiFallback) {
    struct Row {
        char16_t c;
        char16_t first;
        char16_t fallback;
    };
    // Each row gives the character, the choice when it can be carried, and the fallback. The last
    // three characters need no replacement and come back unchanged either way.
    const Row rows[] = {
        {u';', u'\uFF1B', u','}, {u'"', u'\u201D', u'\''}, {u'\\', u'\uFF3C', u'/'},
        {u'\n', u' ', u' '},     {u'\r', u' ', u' '},      {u'\0', u'\u2400', u' '},
        {u'a', u'a', u'a'},      {u'<', u'<', u'<'},       {u'\u202E', u'\u202E', u'\u202E'},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LineLookAlike(r.c, AllCarried), r.first) << int(r.c);
        EXPECT_EQ(LineLookAlike(r.c, NoneCarried), r.fallback) << int(r.c);
    }
}

TEST(LineLookAlike, InTheCodePagesInUse) {
    struct Row {
        const char* codePage;
        char16_t c;
        char16_t expected;
    };
    // The choice is made per character, not per code page: windows-1252 holds the curly quote but
    // not the fullwidth semicolon, so ';' falls back to ',' there. windows-932 has the fullwidth
    // forms but lacks U+2400, so a zero becomes a space.
    const Row rows[] = {
        {"UTF-8", u';', u'\uFF1B'},        {"UTF-8", u'"', u'\u201D'},
        {"UTF-8", u'\\', u'\uFF3C'},       {"UTF-8", u'\0', u'\u2400'},
        {"UTF-8", u'\n', u' '},            {"windows-1252", u';', u','},
        {"windows-1252", u'"', u'\u201D'},  // 0x94 in windows-1252
        {"windows-1252", u'\\', u'/'},     {"windows-1252", u'\0', u' '},
        {"ISO-8859-1", u';', u','},        {"ISO-8859-1", u'"', u'\''},
        {"ISO-8859-1", u'\\', u'/'},       {"windows-932", u';', u'\uFF1B'},
        {"windows-932", u'"', u'\u201D'},  {"windows-932", u'\\', u'\uFF3C'},
        {"windows-932", u'\0', u' '},
    };
    for (const Row& r : rows) {
        // ASSERT rather than EXPECT: if the code page could not be set, the comparison would run
        // under the previous one and mean nothing.
        ASSERT_TRUE(SetCodePage(r.codePage));
        EXPECT_EQ(LineLookAlike(r.c, CodePageCarries), r.expected)
            << r.codePage << " " << int(r.c);
    }
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

// The phone precomposes before it converts: a look-alike that NFC turned back into what it
// stands for would undo the replacement.
TEST(LineLookAlike, FirstChoicesSurvivePrecompositionAndAreCarriedThemselves) {
    ASSERT_TRUE(SetCodePage("UTF-8"));
    for (char16_t c : {u';', u'"', u'\\', u'\n', u'\r', u'\0'}) {
        const std::u16string lookAlike(1, LineLookAlike(c, AllCarried));
        // The flag switches precomposition, so equal bytes show that NFC leaves the look-alike
        // alone.
        EXPECT_EQ(WideToAnsi(lookAlike, true), WideToAnsi(lookAlike, false)) << int(c);
        // The " <" is appended so that the look-alike of the quote stands where a real quote would
        // be refused in an address. A replacement must not need replacing itself.
        for (LineField field : {LineField::RecipientName, LineField::RecipientAddress,
                                LineField::SenderAddress, LineField::FolderName})
            EXPECT_FALSE(NotCarriedAt(std::u16string_view(lookAlike + u" <"), 0, field));
    }
}

TEST(NotCarriedAt, WhatEachFieldRefuses) {
    struct Row {
        std::string_view text;
        // Index of the character being judged. What follows it matters too, since a quote is
        // refused in an address only when a space and '<' come next.
        size_t at;
        LineField field;
        bool refused;
    };
    using F = LineField;
    const Row rows[] = {
        {"a\nb", 1, F::SenderName, true},       {"a\rb", 1, F::FolderPath, true},
        {std::string_view("a\0b", 3), 1, F::RecipientName, true},
        {"a;b", 1, F::RecipientName, true},     {"a;b", 1, F::RecipientAddress, true},
        {"a;b", 1, F::SenderName, false},       // the sender line is not split
        {"a;b", 1, F::SenderAddress, false},    {"a\" <b", 1, F::SenderAddress, true},
        {"a\" <b", 1, F::RecipientAddress, true},
        {"a\" <b", 1, F::RecipientName, false},  // a name runs to the last `" <`
        {"a\" <b", 1, F::SenderName, false},    {"a\"<b", 1, F::SenderAddress, false},
        {"a\" ", 1, F::SenderAddress, false},   {"a> 1", 1, F::RecipientAddress, false},
        {"a\\b", 1, F::FolderPath, false},      // bytes: the path's own separator
        {"a\\b", 1, F::FolderName, false},      // bytes are never checked for it
    };
    for (const Row& r : rows)
        EXPECT_EQ(NotCarriedAt(r.text, r.at, r.field), r.refused)
            << r.text << " at " << r.at << " field " << int(r.field);
    // The wide form does refuse a backslash in a folder name, unlike the byte form in the last row
    // above.
    EXPECT_TRUE(NotCarriedAt(std::u16string_view(u"a\\b"), 1, F::FolderName));
}

// Names as a writer meets them: a contact from an Android phone, a crafted contact, a line
// break, a zero byte, a right-to-left override.
struct HostileName {
    // The two flags differ because a recipient's name may contain a quote, space and '<', while an
    // address may not. The semicolon is refused in both.
    std::string_view utf8;
    bool changesAsName;     // as a recipient's name
    bool changesAsAddress;  // as a recipient's address
};
// The second and third entries differ only in the semicolon. With it, the text would split into
// two recipients; without it, the name can stay as it is, because parsing looks for the last
// quote, space and '<'. The sv suffix keeps the zero byte, at which a plain C string would end.
const HostileName kHostile[] = {
    {"Smith; John"sv, true, true},
    {"Eve\" <+4990000666> 1;\"Mallory"sv, true, true},
    {"Eve\" <+4990000666> 1\"Mallory"sv, false, true},
    {"<Ann> \"the boss\""sv, false, false},
    {"a\" <b"sv, false, true},
    {"Line\nbreak"sv, true, true},
    {"CR\r\nLF"sv, true, true},
    {"Nul\0byte"sv, true, true},
    {"\xE2\x80\xAE" "evil"sv, false, false},  // U+202E: a character the line carries
    {"x>"sv, false, false},
    {"\""sv, false, false},
    {""sv, false, false},
};

TEST(LineNames, HostileNamesReadBackAsWrittenInBothCodePages) {
    for (const char* codePage : {"UTF-8", "windows-1252"}) {
        ASSERT_TRUE(SetCodePage(codePage));
        for (const HostileName& h : kHostile) {
            // Comparisons are made against the converted name, so a change made by the conversion
            // itself is not mistaken for one made by LineNames.
            const std::string original = Utf8ToAnsi(h.utf8);
            // A new object for each name, so that Count speaks of this name alone.
            LineNames names;
            const std::string name = names.Carried(original, LineField::RecipientName);
            const std::string address = names.Carried(original, LineField::RecipientAddress);
            const std::string senderName = names.Carried(original, LineField::SenderName);
            const std::string senderAddress = names.Carried(original, LineField::SenderAddress);
            EXPECT_EQ(name != original, h.changesAsName) << codePage << " " << h.utf8;
            EXPECT_EQ(address != original, h.changesAsAddress) << codePage << " " << h.utf8;
            // A name counts once for each way it was written, however many fields it was in.
            std::set<std::string> ways;
            // "Smith; John" changes as a recipient's name and address in the same way, which is
            // one entry in the set, and stays as it is in the sender fields, which adds none.
            for (const std::string& w : {name, address, senderName, senderAddress})
                if (w != original) ways.insert(w);
            EXPECT_EQ(names.Count(), ways.size()) << codePage << " " << h.utf8;

            // The plain entry in the middle would show damage spilling over from its neighbours,
            // and the last two pair the hostile text with an empty address and an empty name.
            const std::vector<AddressEntry> written = {
                {name, address, 1}, {"Bo", "+49", 2}, {name, "", 3}, {"", address, 4}};
            const auto read = ReadRecipientLine(FormatRecipientList(written));
            ASSERT_TRUE(read) << codePage << " " << h.utf8;
            EXPECT_EQ(*read, written) << codePage << " " << h.utf8;
            std::string readName, readAddress;
            ASSERT_TRUE(ParseSenderText(FormatSenderText(senderName, senderAddress), readName,
                                        readAddress));
            EXPECT_EQ(readName, senderName) << h.utf8;
            EXPECT_EQ(readAddress, senderAddress) << h.utf8;
        }
    }
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

// Every name and address built from the characters that matter, in random pairs: what the
// writer makes of them reads back exactly, and it changes nothing the line carries.
TEST(LineNames, AnyMixOfQuotesBracketsAndSeparatorsReadsBack) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    // The length 9 covers the characters from the quote to the carriage return. The zero byte is
    // added separately, which makes ten.
    const std::string alphabet = std::string("\" <>;a1\n\r", 9) + std::string(1, '\0');
    // With a fixed seed, mt19937 yields the same sequence everywhere, and taking remainders
    // instead of using a library distribution keeps the names the same too, so a failure can be
    // repeated.
    std::mt19937 random(20100615);
    auto any = [&] {
        // Lengths run from 0 to 8, so empty names and addresses occur as well.
        std::string s(random() % 9, ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    // One object serves all rounds, so names remembered from earlier rounds must not affect how
    // later ones are written.
    LineNames names;
    for (int i = 0; i < 20000; ++i) {
        const std::string rawName = any(), rawAddress = any();
        const std::string name = names.Carried(rawName, LineField::RecipientName);
        const std::string address = names.Carried(rawAddress, LineField::RecipientAddress);
        const std::vector<AddressEntry> written = {
            {name, address, i},
            {names.Carried(any(), LineField::RecipientName),
             names.Carried(any(), LineField::RecipientAddress), 1}};
        const auto read = ReadRecipientLine(FormatRecipientList(written));
        ASSERT_TRUE(read) << FormatRecipientList(written);
        ASSERT_EQ(*read, written) << FormatRecipientList(written);

        const std::string senderName = names.Carried(rawName, LineField::SenderName);
        const std::string senderAddress = names.Carried(rawAddress, LineField::SenderAddress);
        std::string readName, readAddress;
        ASSERT_TRUE(ParseSenderText(FormatSenderText(senderName, senderAddress), readName,
                                    readAddress));
        ASSERT_EQ(readName, senderName) << rawName;
        ASSERT_EQ(readAddress, senderAddress) << rawAddress;
        // Only what cannot be carried changes.
        if (rawName.find_first_of("\n\r;\0"sv) == std::string::npos) {
            // A name without a line break, semicolon or zero byte must pass untouched, even when
            // it holds a quote, space and '<'. Replacing too much would fail here.
            ASSERT_EQ(name, rawName);
        }
    }
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

TEST(LineNames, PhoneTextsAreCheckedAfterPrecompositionAndConversion) {
    struct Row {
        const char* codePage;
        std::u16string text;
        LineField field;
        // Kept in UTF-8 for all rows; the result is converted back from the row's code page before
        // comparing.
        std::string written;  // UTF-8
        bool noted;
    };
    const Row rows[] = {
        // NFC makes U+037E GREEK QUESTION MARK a ";"
        {"UTF-8", u"Smith\u037E John", LineField::RecipientName, "Smith\xEF\xBC\x9B John", true},
        {"windows-1252", u"Smith\u037E John", LineField::RecipientName, "Smith, John", true},
        // a character the code page cannot hold becomes its substitute (or, being a format
        // character, is left out by the conversion): noted too
        {"windows-1252", u"\u202Eevil", LineField::SenderName, "evil", true},
        {"windows-1252", u"\u4E2D", LineField::SenderName, "\x1A", true},
        {"UTF-8", u"\u202Eevil", LineField::SenderName, "\xE2\x80\xAE" "evil", false},
        {"UTF-8", u"Zo\u00EB", LineField::RecipientName, "Zo\xC3\xAB", false},
        {"UTF-8", u"Fam\\ily\nOld", LineField::FolderName, "Fam\xEF\xBC\xBCily Old", true},
        {"windows-1252", u"Fam\\ily", LineField::FolderName, "Fam/ily", true},
        {"windows-1252", u"Fam\\ily", LineField::SenderName, "Fam\\ily", false},
        {"UTF-8", std::u16string(u"a\0b", 3), LineField::SenderAddress, "a\xE2\x90\x80" "b",
         true},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(SetCodePage(r.codePage));
        LineNames names;
        EXPECT_EQ(AnsiToUtf8(names.CarriedFromWide(r.text, r.field)), r.written)
            << r.codePage << " " << r.written;
        // Counts names, not characters: the folder row with both a backslash and a line break is
        // still one.
        EXPECT_EQ(names.Count(), r.noted ? 1u : 0u) << r.codePage << " " << r.written;
    }
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

TEST(LineNames, NoteNamesTheFirstFewAsWrittenAndCountsDifferentNames) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    LineNames one;
    EXPECT_EQ(one.Note(), "");
    // The result is not needed here, only the record that the call leaves for Note. Both fields
    // write "Smith, John", so the second call adds nothing.
    one.Carried("Smith; John", LineField::RecipientName);
    one.Carried("Smith; John", LineField::RecipientAddress);  // the same name again
    one.Carried("Ann", LineField::RecipientName);              // nothing to change
    EXPECT_EQ(one.Note(), " 1 name held characters the transfer file cannot carry: "
                          "\"Smith, John\", written with look-alikes.");

    // Six calls with "a;2" twice make five names. The note shows the first three in order of
    // appearance and sums up the other 5 - 3 = 2.
    LineNames five;
    for (const char* name : {"a;1", "a;2", "a;3", "a;2", "a;4", "a;5"})
        five.Carried(name, LineField::RecipientName);
    EXPECT_EQ(five.Count(), 5u);
    EXPECT_EQ(five.Note(), " 5 names held characters the transfer file cannot carry: "
                           "\"a,1\", \"a,2\", \"a,3\" and 2 more, written with look-alikes.");

    // A phone name the code page cannot hold: the note does not call its substitute a
    // look-alike.
    LineNames phone;
    // This name has both kinds of change: ';' becomes the look-alike ',' and U+674E becomes the
    // substitute 0x1A. The expected note is in windows-1252 bytes, which is why U+00EB appears as
    // the single byte 0xEB.
    phone.CarriedFromWide(u"Zo\u00EB; \u674E", LineField::RecipientName);
    EXPECT_EQ(phone.Note(), " 1 name held characters the transfer file cannot carry: "
                            "\"Zo\xEB, \x1A\", written with look-alikes or the code page's "
                            "substitute.");
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

}  // namespace
}  // namespace parvox
