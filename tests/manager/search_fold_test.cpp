// Letter case and accents aside in every code page: each Latin letter with a diacritic or a
// stroke, in both cases, is found by its plain letter and finds the other case, in a UTF-8 and in
// windows-125x databases (the texts stored as the code page's bytes, as a legacy archive holds
// them); the words of such archives; the marks on their bytes; an index made for another code
// page is made again.
#include "manager/database/search_index.h"
#include "manager/database/search_run.h"
#include "tests/manager/search_fixture.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <map>
#include <optional>

namespace parvox {
namespace {

using test::Keys;

struct MarkedLetter {
    char32_t c;
    char plain;  // lower case
};

// Every letter Unicode names "LATIN SMALL/CAPITAL LETTER X WITH ...": a plain letter with marks
// (diacritics, strokes, hooks, bars). Read from the character names, not from the program.
std::vector<MarkedLetter> LatinLettersWithMarks() {
    std::vector<MarkedLetter> letters;
    for (UChar32 c = 0xC0; c < 0x20000; ++c) {
        char name[256];
        UErrorCode status = U_ZERO_ERROR;
        u_charName(c, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
        if (U_FAILURE(status)) continue;
        const std::string n = name;
        std::string rest;
        for (const char* prefix : {"LATIN SMALL LETTER ", "LATIN CAPITAL LETTER "})
            if (n.rfind(prefix, 0) == 0) rest = n.substr(std::string(prefix).size());
        // One plain letter, then its marks, which name no second letter.
        if (rest.size() < 7 || rest[1] != ' ' || rest.compare(2, 5, "WITH ") != 0 ||
            rest.find("LETTER") != std::string::npos || rest[0] < 'A' || rest[0] > 'Z')
            continue;
        letters.push_back({static_cast<char32_t>(c), static_cast<char>(rest[0] - 'A' + 'a')});
    }
    return letters;
}

// A text in a code page's bytes, or nothing when the code page cannot hold all of it.
std::optional<std::string> Encode(const std::u32string& text, const char* codePage) {
    std::u16string units;
    for (char32_t c : text) {
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(codePage, &status);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::string out(units.size() * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(units.data()),
                                      static_cast<int32_t>(units.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

std::u32string Utf32(const char* utf8) {
    std::u32string out;
    for (const char* p = utf8; *p;) {
        const auto b = static_cast<unsigned char>(*p);
        const int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = more == 0 ? b : b & (0x3F >> more);
        ++p;
        for (int i = 0; i < more; ++i) c = (c << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
        out += c;
    }
    return out;
}

constexpr const char* kCodePages[] = {"UTF-8", "windows-1252", "windows-1250"};

class SearchFold : public test::SearchDbTest {
protected:
    // A new database, opened with the code page.
    void OpenWith(const char* codePage) {
        doc.reset();
        ASSERT_TRUE(SetCodePage(codePage));
        doc = std::make_unique<CZorbelDoc>(dir.File(std::string(codePage) + ".smsdb"));
        Raw("PRAGMA synchronous = OFF");  // many small commits; a crash loses nothing here
    }
    // The keys a query finds (its count and its page agreeing), in key order.
    Keys Sorted(const std::string& query) {
        auto prepared = PrepareSearch({query, {}});
        if (auto* reason = std::get_if<std::string>(&prepared)) {
            ADD_FAILURE() << query << ": " << *reason;
            return {};
        }
        int32_t count = -1;
        EXPECT_EQ(CountPreparedSearch(db(), std::get<PreparedSearch>(prepared), count), 0);
        const auto rows = PreparedSearchPageRows(db(), std::get<PreparedSearch>(prepared), 0, 1000);
        Keys keys;
        if (rows)
            for (const CSqliteRow& row : *rows) keys.push_back(GetInt64(row, "MsgID"));
        EXPECT_EQ(static_cast<int32_t>(keys.size()), count) << query;
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

TEST_F(SearchFold, EveryLatinLetterWithAMarkIsFoundByItsPlainLetterInEveryCodePage) {
    const std::vector<MarkedLetter> letters = LatinLettersWithMarks();
    ASSERT_GT(letters.size(), 600u);  // Latin-1, Extended-A to -G, Extended Additional
    for (const char* codePage : kCodePages) {
        SCOPED_TRACE(codePage);
        OpenWith(codePage);
        // One message per letter the code page holds, the letter inside a word.
        std::map<char, Keys> byPlain;
        std::vector<std::pair<MarkedLetter, int64_t>> stored;
        Raw("BEGIN");
        for (const MarkedLetter& l : letters) {
            const auto bytes = Encode(U"zq" + std::u32string(1, l.c) + U"x", codePage);
            if (!bytes) continue;
            const int64_t key = Insert("Inbox", "+1", "A", *bytes, "2009-06-01 10:00:00");
            byPlain[l.plain].push_back(key);
            stored.emplace_back(l, key);
        }
        Raw("COMMIT");
        EXPECT_GE(stored.size(), std::string(codePage) == "UTF-8" ? letters.size() : 50u);
        // The plain word finds exactly the letters with marks on its letter: read beside the
        // index while the changes wait, and from the index once it took them in.
        for (const bool applied : {false, true}) {
            if (applied) {
                ASSERT_TRUE(ApplySearchChanges(db()));
            }
            for (const auto& [plain, keys] : byPlain)
                EXPECT_EQ(Sorted(std::string("zq") + plain + "x"), keys) << plain << applied;
        }
        // Each letter, as it is and in the other case, finds the same messages (the letters of
        // living languages, Latin-1 to Extended-B: the rest fold the same way).
        std::map<UChar32, char> queries;
        for (const auto& [l, key] : stored)
            if (l.c < 0x250)
                for (const UChar32 c : {static_cast<UChar32>(l.c),
                                        u_toupper(static_cast<UChar32>(l.c)),
                                        u_tolower(static_cast<UChar32>(l.c))})
                    queries.emplace(c, l.plain);
        for (const auto& [c, plain] : queries) {
            const auto query =
                Encode(U"zq" + std::u32string(1, static_cast<char32_t>(c)) + U"x", codePage);
            if (!query) continue;
            EXPECT_EQ(Sorted(*query), byPlain[plain]) << "U+" << std::hex << c;
        }
    }
}

// The names and words of legacy archives, in the code pages that hold them.
TEST_F(SearchFold, WordsOfArchivesAreFoundByTheirPlainSpelling) {
    struct Case {
        const char* text;   // UTF-8 here, stored in the code page
        const char* query;  // likewise
    };
    const Case cases[] = {
        {"Zo\xC3\xAB", "zoe"},          {"Caf\xC3\xA9", "cafe"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "grusse"}, {"M\xC3\xBCnchen", "munchen"},
        {"Bj\xC3\xB6rn", "bjorn"},        {"Bj\xC3\xB8rn", "bjorn"},
        {"\xC5\x81ukasz", "lukasz"},       {"Miko\xC5\x82" "aj", "mikolaj"},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "lodz"}, {"\xC5\x81ukasz", "\xC5\x82ukasz"},
        {"\xC5\x82ukasz", "\xC5\x81UKASZ"}, {"Gda\xC5\x84sk", "gdansk"},
        {"\xC3\x86r\xC3\xB8", "aero"},      {"\xC5\x92uvre", "oeuvre"},
    };
    for (const char* codePage : kCodePages) {
        SCOPED_TRACE(codePage);
        OpenWith(codePage);
        for (const Case& c : cases) {
            const auto text = Encode(U"say " + Utf32(c.text) + U" now", codePage);
            const auto query = Encode(Utf32(c.query), codePage);
            if (!text || !query) continue;  // a letter the code page does not have
            Raw("DELETE FROM SMSMsg");
            const int64_t key = Insert("Inbox", "+1", "A", *text, "2009-06-01 10:00:00");
            EXPECT_EQ(Sorted(*query), Keys{key}) << c.text << " / " << c.query << " waiting";
            ASSERT_TRUE(ApplySearchChanges(db()));
            EXPECT_EQ(Sorted(*query), Keys{key}) << c.text << " / " << c.query;
        }
    }
}

TEST_F(SearchFold, MarksFallOnTheStoredBytesOfTheCodePage) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    const std::vector<std::string> texts = {"Gr\xFC\xDF" "e aus K\xF6ln", "Stra\xDF" "e"};
    const auto marked = MarkMatches({"grusse koln strasse", {}}, texts);
    EXPECT_EQ(marked[0], "\x01Gr\xFC\xDF" "e\x02 aus \x01K\xF6ln\x02");
    EXPECT_EQ(marked[1], "\x01Stra\xDF" "e\x02");
    ASSERT_TRUE(SetCodePage("UTF-8"));
    EXPECT_EQ(MarkMatches({"lodz", {}}, {"to \xC5\x81\xC3\xB3" "d\xC5\xBA!"})[0],
              "to \x01\xC5\x81\xC3\xB3" "d\xC5\xBA\x02!");
}

// The index holds texts as one code page reads them: opened with another, it is made again.
TEST_F(SearchFold, AnIndexMadeForAnotherCodePageIsMadeAgain) {
    OpenWith("windows-1252");
    const int64_t key = Insert("Inbox", "+1", "A", "Gr\xFC\xDF" "e", "2009-06-01 10:00:00");
    ASSERT_TRUE(HasSearchIndex(db()));
    doc.reset();
    ASSERT_TRUE(SetCodePage("windows-1250"));
    doc = std::make_unique<CZorbelDoc>(dir.File("windows-1252.smsdb"), false);
    EXPECT_FALSE(HasSearchIndex(db()));
    EnsureSearchIndex(db());
    ASSERT_TRUE(HasSearchIndex(db()));
    ExpectIndexExact();
    EXPECT_EQ(Sorted("grusse"), Keys{key});  // ü and ß are the same bytes in windows-1250
}

}  // namespace
}  // namespace parvox
