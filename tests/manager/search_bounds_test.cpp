// What a search costs stays bounded: a query's length and words have limits that are said, not
// cut; a word naming hundreds of people is counted and paged without an expression naming each
// of them; a snippet of a text of megabytes without a space is a line of a few hundred bytes, cut
// where a character begins.
#include "manager/database/pane.h"
#include "manager/database/search_run.h"
#include "tests/manager/search_fixture.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>

namespace parvox {
namespace {

using test::Keys;

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(SearchLimits, AQueryBeyondItsLimitsSaysSoInsteadOfBeingCut) {
    SetCodePage("UTF-8");
    const std::string umlaut = "\xC3\xBC";  // one character, two bytes
    const std::pair<std::string, const char*> cases[] = {
        {Repeat("a", kMaxSearchChars), nullptr},
        {Repeat("a", kMaxSearchChars + 1),
         "The search is too long (1,001 characters): at most 1,000 characters are searched for."},
        {Repeat(umlaut, kMaxSearchChars), nullptr},  // characters, not bytes
        {Repeat(umlaut, kMaxSearchChars) + "a",
         "The search is too long (1,001 characters): at most 1,000 characters are searched for."},
        {Repeat("ab ", 150 * 1000),
         "The search is too long (450,000 characters): at most 1,000 characters are searched for."},
        {Repeat("w ", kMaxSearchWords), nullptr},
        {Repeat("w ", kMaxSearchWords + 1),
         "The search has too many words (101): at most 100 words are searched for."},
        {"\"" + Repeat("w ", kMaxSearchWords) + "\" w",  // the words of a phrase count too
         "The search has too many words (101): at most 100 words are searched for."},
    };
    for (const auto& [text, reason] : cases) {
        const auto split = SplitSearchText(text);
        if (!reason) {
            EXPECT_TRUE(std::holds_alternative<std::vector<SearchTerm>>(split)) << text.size();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(split)) << text.size();
        EXPECT_EQ(std::get<std::string>(split), reason);
        const auto prepared = PrepareSearch({text, {}});
        ASSERT_TRUE(std::holds_alternative<std::string>(prepared));
        EXPECT_EQ(std::get<std::string>(prepared), reason);
    }
}

// 300 people whose numbers all begin with 49: each sent a greeting and got a reply.
class ManyPeople : public test::SearchDbTest {
protected:
    void SetUp() override {
        SearchDbTest::SetUp();
        Raw("PRAGMA synchronous = OFF");
        Raw("BEGIN");
        for (int i = 0; i < kPeople; ++i) {
            char number[32], when[32], later[32];
            std::snprintf(number, sizeof number, "+4917000%04d", i);
            std::snprintf(when, sizeof when, "2009-%02d-%02d 10:%02d:00", 1 + i % 12, 1 + i % 28,
                          i % 60);
            std::snprintf(later, sizeof later, "2009-%02d-%02d 11:%02d:00", 1 + i % 12, 1 + i % 28,
                          i % 60);
            const std::string name = "Ole " + std::to_string(i);
            Insert("Inbox", number, name.c_str(), "hello from number " + std::to_string(i), when,
                   {{"Me", "+4915100000000"}});
            Insert("Sentedbox", "+4915100000000", "Me", "reply " + std::to_string(i), later,
                   {{name, number}});
        }
        Raw("COMMIT");
        ASSERT_TRUE(ApplySearchChanges(db()));
    }
    // The keys of the messages a condition picks, newest first as a search orders them.
    Keys Expected(const std::string& where) {
        const auto rows = SqliteQuery(db(), "select MsgID from SMSMsg where " + where +
                                                " order by " + SearchMonthSql("DTime") +
                                                " desc, DTime desc, MsgID desc");
        Keys keys;
        for (const CSqliteRow& row : *rows) keys.push_back(GetInt64(row, "MsgID"));
        return keys;
    }
    // Every page of 50 through the pane, from the newest end and the oldest.
    Keys Paged(const std::string& query) {
        PaneSelection sel{SearchRequest{query, {}}};
        PageState state;
        EXPECT_FALSE(ShowFirstPage(db(), sel, state));
        Keys keys;
        for (int32_t page = 1; page <= state.pageCount; ++page) {
            state.currentPage = page;
            const PageLoad load = LoadPage(db(), sel, state);
            EXPECT_FALSE(load.failure);
            for (const PageMessage& m : load.messages) keys.push_back(m.rec.MsgID);
        }
        EXPECT_EQ(static_cast<int32_t>(keys.size()), sel.searchTotal) << query;
        return keys;
    }
    static constexpr int kPeople = 300;
};

TEST_F(ManyPeople, AWordOfManyPeopleIsCountedAndPagedWithoutNamingEach) {
    int most = 0;  // the most people any statement named
    sqlite3_trace_v2(
        db().connection, SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* stmt, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            int named = 0;
            for (const char* at = sql; at && (at = std::strstr(at, " OR p")); ++at) ++named;
            *static_cast<int*>(seen) = std::max(*static_cast<int*>(seen), named);
            sqlite3_free(sql);
            return 0;
        },
        &most);
    const std::pair<const char*, std::string> cases[] = {
        {"49", "1"},                                   // every number
        {"ole", "1"},                                  // every message names an Ole
        {"ole reply", "Subject like 'reply%'"},        // many people and a word
        {"49 hello", "Subject like 'hello%'"},
        {"ole 49 reply", "Subject like 'reply%'"},     // two words of many people
        {"\"number 12\"", "Subject like '% number 12'"},
        {"4917000001", "SendAddress like '+4917000001%' or MsgID in (select MsgID from MsgRec "
                       "where RecAddress like '+4917000001%')"},  // ten people: few
    };
    for (const auto& [query, where] : cases) {
        EXPECT_EQ(Paged(query), Expected(where)) << query;
        const auto found = Find(query);
        ASSERT_TRUE(std::holds_alternative<Keys>(found)) << std::get<std::string>(found);
        EXPECT_EQ(std::get<Keys>(found), Expected(where)) << query;
    }
    sqlite3_trace_v2(db().connection, 0, nullptr, nullptr);
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 32);
    // Narrowed by folder and days like any other search.
    EXPECT_EQ(std::get<Keys>(Find("ole", {"Sentedbox", "", "2009-03-01", "2009-03-31"})),
              Expected("Folder = 'Sentedbox' and DTime like '2009-03-%'"));
    EXPECT_EQ(std::get<Keys>(Find("ole", {"", "+4917000012", "", ""})),
              Expected("SendAddress = '+4917000012' or MsgID in (select MsgID from MsgRec where "
                       "RecAddress = '+4917000012')"));
}

// The matches a word of many people gathered serve the next pages while nothing changed, and are
// gathered again after any change, this connection's or another's.
TEST_F(ManyPeople, GatheredMatchesFollowEveryChange) {
    PaneSelection sel{SearchRequest{"ole reply", {}}};
    PageState state;
    ASSERT_FALSE(ShowFirstPage(db(), sel, state));
    ASSERT_EQ(sel.searchTotal, kPeople);
    ASSERT_TRUE(sel.searchCache && sel.searchCache->keys);
    const auto gathered = sel.searchCache->keys;
    ASSERT_FALSE(RefreshPage(db(), sel, state));
    EXPECT_EQ(sel.searchCache->keys, gathered);  // the same, not gathered again
    Raw("delete from SMSMsg where Subject = 'reply 7'");
    ASSERT_FALSE(RefreshPage(db(), sel, state));
    EXPECT_EQ(sel.searchTotal, kPeople - 1);
    CSqliteDb other;
    OpenDatabase(other, dir.File("db.smsdb"));
    ASSERT_EQ(SqliteExec(other, "delete from SMSMsg where Subject = 'reply 8'"), 1);
    ASSERT_FALSE(RefreshPage(db(), sel, state));
    EXPECT_EQ(sel.searchTotal, kPeople - 2);
    EXPECT_EQ(Paged("ole reply"), Expected("Subject like 'reply%'"));
}

// A snippet's marks and cuts, on texts of megabytes without a space.
TEST(SearchSnippets, AreBoundedAndCutWhereACharacterBegins) {
    const size_t kWidth = 80;
    struct Case {
        const char* codePage;
        std::string unit;  // one character in the code page
    };
    const Case cases[] = {
        {"UTF-8", "x"},
        {"UTF-8", "\xC3\xBC"},
        {"UTF-8", "\xE2\x82\xAC"},
        {"windows-932", "\x93\xFA"},  // 日 in Shift-JIS: its second byte is no ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        ASSERT_TRUE(SetCodePage(c.codePage));
        const size_t half = (8u << 20) / c.unit.size();
        const std::string text = Repeat(c.unit, half) + kMarkStart + "match" + kMarkEnd +
                                 Repeat(c.unit, half);
        for (const std::string& t : {text, text.substr(text.find(kMarkStart))}) {
            const std::string snippet = SnippetOf(t, kWidth);
            EXPECT_LE(snippet.size(), 4 * kWidth + 8);
            EXPECT_NE(snippet.find("\x01match\x02"), std::string::npos);
            // Every character of the cut text is whole in its code page.
            std::string inner = snippet;
            for (const char* cut : {"...", "\x01", "\x02"})
                for (size_t at; (at = inner.find(cut)) != std::string::npos;)
                    inner.erase(at, std::string(cut).size());
            UErrorCode status = U_ZERO_ERROR;
            UConverter* conv = ucnv_open(c.codePage, &status);
            ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            std::u16string wide(inner.size() + 1, u'\0');
            ucnv_toUChars(conv, reinterpret_cast<UChar*>(wide.data()),
                          static_cast<int32_t>(wide.size()), inner.data(),
                          static_cast<int32_t>(inner.size()), &status);
            ucnv_close(conv);
            EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        }
    }
    SetCodePage("UTF-8");
}

}  // namespace
}  // namespace parvox
