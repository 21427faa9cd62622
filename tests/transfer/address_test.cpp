/*
 * Checks the text forms of senders and recipients in both directions: the Format functions against
 * exact strings, the Parse functions against awkward input, and the two together by a round trip.
 * A recipient line is first cut by SplitRecipientLine and each segment then goes to
 * ParseRecipientEntry, so the tests cover the pieces and the chain. Large inputs guard the running
 * time, and DecimalToInt is checked alone.
 */
#include "transfer/address.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

TEST(AddressFormat, SenderAndRecipientList) {
    EXPECT_EQ(FormatSenderText("Anna", "+4912345"), "\"Anna\" <+4912345>");
    EXPECT_EQ(FormatSenderText("", ""), "\"\" <>");
    EXPECT_EQ(FormatRecipientList({}), "");
    // The semicolon stands between entries only, with none after the last. An empty name keeps its
    // quotes.
    EXPECT_EQ(FormatRecipientList({{"A", "1", 1}, {"", "2", 0}}), "\"A\" <1> 1;\"\" <2> 0");
}

// The phone writes the same forms in UTF-16.
TEST(AddressFormat, WideSenderAndRecipientList) {
    // A type local to this test, which shows that the list formatter accepts entries other than
    // AddressEntry as long as they have these three members.
    struct Recipient {
        std::u16string name;
        std::u16string address;
        int32_t type;
    };
    EXPECT_EQ(FormatSenderText(u"Zo\u00eb", u"+49"), u"\"Zo\u00eb\" <+49>");
    EXPECT_EQ(FormatRecipientList(std::vector<Recipient>{}), u"");
    EXPECT_EQ(FormatRecipientList(std::vector<Recipient>{{u"A", u"1", 1}, {u"", u"2", -3}}),
              u"\"A\" <1> 1;\"\" <2> -3");
}

// The name and address are compared only when matches is true; in the other rows they are fillers.
struct SenderCase {
    const char* text;
    bool matches;
    const char* name;
    const char* address;
};

TEST(ParseSenderText, TrickyInputs) {
    const SenderCase cases[] = {
        {"\"Anna\" <+4912345>", true, "Anna", "+4912345"},
        {"\"\" <+4912345>", true, "", "+4912345"},             // empty name
        {"+4912345", false, "", ""},                            // bare number
        {"\"Anna\"<+49>", false, "", ""},                       // no space before '<'
        {"junk \"A\" <1> trailing", true, "A", "1"},           // leftmost match, rest ignored
        {"\"A\" <x\" <y>", true, "A\" <x", "y"},                // name runs to the last `" <`
        {"\"A\" <1> and <2>", true, "A", "1> and <2"},          // address to the last '>'
        {"\"Sm\xc3\xb6rg\xc3\xa5s\" <\xe2\x82\xac>", true, "Sm\xc3\xb6rg\xc3\xa5s", "\xe2\x82\xac"},
        {"\"Ann\xe9\" <\xff\x01>", true, "Ann\xe9", "\xff\x01"},  // bytes, not UTF-8
        {"\"A;B\" <1>", true, "A;B", "1"},
    };
    for (const auto& c : cases) {
        // The "?" start values differ from every expected result, so a match that left an output
        // unset would fail, even where the expected name is empty.
        std::string name = "?", address = "?";
        EXPECT_EQ(ParseSenderText(c.text, name, address), c.matches) << c.text;
        if (c.matches) {
            EXPECT_EQ(name, c.name) << c.text;
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}

struct RecipientCase {
    const char* text;
    bool matches;
    AddressEntry entry;
};

TEST(ParseRecipientEntry, TrickyInputs) {
    const RecipientCase cases[] = {
        {"\"Bob\" <555> 1", true, {"Bob", "555", 1}},
        {"\"\" <555> 2", true, {"", "555", 2}},
        {"\"Bob\" <555>", false, {}},                      // no space and type
        {"\"Bob\" <555> ", true, {"Bob", "555", 0}},       // trailing space: type 0
        {"\"Bob\" <555> 12abc", true, {"Bob", "555", 12}},
        {"\"Bob\" <5> 1> 2", true, {"Bob", "5> 1", 2}},    // address to the last "> "
        {"\"a\" <b> \"c\" <d> 3", true, {"a\" <b> \"c", "d", 3}},
        {"555", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        // Type -7 appears in no row, so the rows expecting type 0 prove that the parser wrote it.
        AddressEntry e{"?", "?", -7};
        EXPECT_EQ(ParseRecipientEntry(c.text, e), c.matches) << c.text;
        if (c.matches) {
            EXPECT_EQ(e, c.entry) << c.text;
        }
    }
}

TEST(RecipientLine, SplitAndRoundTrip) {
    // Walks the segments and also holds size() to the number that iteration yields.
    auto split = [](std::string_view line) {
        std::vector<std::string_view> out;
        for (std::string_view s : SplitRecipientLine(line)) out.push_back(s);
        EXPECT_EQ(out.size(), SplitRecipientLine(line).size()) << line;
        return out;
    };
    EXPECT_TRUE(SplitRecipientLine("").empty());
    EXPECT_TRUE(split("").empty());
    EXPECT_EQ(split("\"A\" <1> 1;\"B\" <2> 1"),
              (std::vector<std::string_view>{"\"A\" <1> 1", "\"B\" <2> 1"}));
    // A trailing semicolon opens one more, empty segment, whereas an empty line has no segments at
    // all.
    EXPECT_EQ(split("\"A\" <1> 1;"), (std::vector<std::string_view>{"\"A\" <1> 1", ""}));
    EXPECT_EQ(split(";;"), (std::vector<std::string_view>{"", "", ""}));
    EXPECT_EQ(split("x"), (std::vector<std::string_view>{"x"}));

    const std::vector<AddressEntry> entries = {{"Anna", "+49 1", 1}, {"", "555", 2}, {"B", "", 3}};
    std::vector<AddressEntry> back;
    const std::string line = FormatRecipientList(entries);
    for (auto segment : SplitRecipientLine(line)) {
        AddressEntry e;
        ASSERT_TRUE(ParseRecipientEntry(segment, e)) << segment;
        back.push_back(e);
    }
    EXPECT_EQ(back, entries);

    // A ';' inside a name splits its entry into two segments that do not match.
    int matched = 0;
    // The line is "A;B" <1> 1 with its quotes. The cut leaves a first piece without a closing
    // quote and a second without an opening one, so neither parses.
    const std::string semicolon = FormatRecipientList({{"A;B", "1", 1}});
    for (auto segment : SplitRecipientLine(semicolon)) {
        AddressEntry e;
        matched += ParseRecipientEntry(segment, e);
    }
    EXPECT_EQ(matched, 0);
}

TEST(AddressParse, MegabyteLineStaysLinear) {
    // A backtracking engine would take quadratic time or overflow its stack here.
    std::string big = "\"" + std::string(1 << 20, 'x') + "\" <" + std::string(1000, '5') + "> 1";
    AddressEntry e;
    ASSERT_TRUE(ParseRecipientEntry(big, e));
    EXPECT_EQ(e.name.size(), size_t{1} << 20);
    EXPECT_EQ(e.address.size(), 1000u);
    EXPECT_EQ(e.type, 1);

    // A megabyte of quotes offers a possible start at every position but never the quote, space
    // and bracket that end a name.
    std::string noMatch(1 << 20, '"');
    std::string name, address;
    EXPECT_FALSE(ParseSenderText(noMatch, name, address));
    std::string quotes;
    // Here the end of a name occurs 262144 times, yet no '>' ever follows, so a search that
    // retried each candidate to the end of the text would grow quadratically.
    for (int i = 0; i < (1 << 18); ++i) quotes += "\" <";
    EXPECT_FALSE(ParseRecipientEntry(quotes, e));
}

TEST(DecimalToInt, BehavesLikeAtoi) {
    EXPECT_EQ(DecimalToInt(""), 0);
    EXPECT_EQ(DecimalToInt("12"), 12);
    EXPECT_EQ(DecimalToInt("  -3x"), -3);
    EXPECT_EQ(DecimalToInt("x3"), 0);
    // A value too large for int stops at the largest int instead of wrapping.
    EXPECT_EQ(DecimalToInt("99999999999999999999"), 2147483647);
}

}  // namespace
}  // namespace parvox
