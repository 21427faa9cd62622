// The full-text search: the query rules over a small fixture, the index kept by its triggers
// through every kind of change, the import's and Delete All's bulk paths, the build of an older
// file's index, paging and the marks.
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/search.h"
#include "manager/database/search_index.h"
#include "manager/database/search_tokenizer.h"
#include "manager/formats/android_xml_import.h"
#include "tests/manager/search_fixture.h"

#include <functional>
#include <variant>

namespace parvox {
namespace {

class Search : public test::SearchDbTest {
protected:
    // The fixture: accents, an emoji, CR LF, names, numbers, a draft without time or people.
    void Fill() {
        Insert("Inbox", "+491760364364", "Zo\xC3\xAB", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, happy birthday!",
               "2009-06-01 10:00:00");
        Insert("Sentedbox", "+4915100000000", "Me", "The wifi password is sunflower42 \xF0\x9F\x8E\x89",
               "2009-06-15 08:30:00", {{"Jan", "+4930123456"}});
        Insert("Inbox\\Family", "+4917112345", "Mum", "Line one\r\nline two\r\nparty\xF0\x9F\x8E\x89tonight",
               "2009-07-02 21:00:00");
        Insert("Draft", nullptr, nullptr, "two words together", nullptr);
        Insert("Wastebox", "bob@example.org", "Bob", "words two apart", "2008-01-01 12:00:00");
    }

    int TriggerRunsOf(const std::function<void()>& run) {
        int runs = 0;
        sqlite3_trace_v2(
            db().connection, SQLITE_TRACE_STMT,
            [](unsigned, void* n, void*, void* sql) {
                if (std::string(static_cast<const char*>(sql)).rfind("-- TRIGGER pvx_search", 0) == 0)
                    ++*static_cast<int*>(n);
                return 0;
            },
            &runs);
        run();
        sqlite3_trace_v2(db().connection, 0, nullptr, nullptr);
        return runs;
    }
};

using test::Keys;

TEST_F(Search, QueriesFollowTheRules) {
    Fill();
    struct Case {
        const char* query;
        Keys keys;  // newest first
    };
    const Case cases[] = {
        {"grusse", {1}},                          // ß as ss, ü as u
        {"GR\xC3\x9C\xC3\x9F" "E", {1}},          // letter case
        {"zoe", {1}},                             // the sender's name, without its accent
        {"koln", {1}},
        {"birth", {1}},                           // a word is a prefix
        {"birthdays", {}},
        {"364364", {1}},                          // digits inside a phone number
        {"0364364", {1}},
        {"+4917603", {1}},                        // the number's start, with its plus
        {"30123456", {2}},                        // a recipient's number
        {"jan wifi", {2}},                        // every word, in text or names
        {"jan tonight", {}},
        {"sunflower", {2}},
        {"tonight", {3}},                         // beside an emoji
        {"party", {3}},
        {"\"line two\"", {3}},                    // a phrase across CR LF
        {"\"two words\"", {4}},                   // a phrase is exact and in order
        {"two words", {5, 4}},                    // no time: oldest
        {"bob@example", {5}},
        {"AND OR NOT", {}},                       // operators are words like any other
        {"NEAR(two words", {}},
        {"'; drop table SMSMsg; --", {}},         // words, never SQL
        {"-- two", {3, 5, 4}},                    // a term without a word is left out
    };
    for (const Case& c : cases) {
        const auto found = Find(c.query);
        ASSERT_TRUE(std::holds_alternative<Keys>(found))
            << c.query << ": " << std::get<std::string>(found);
        EXPECT_EQ(std::get<Keys>(found), c.keys) << c.query;
    }
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 5);
}

TEST_F(Search, FiltersNarrowTheResults) {
    Fill();
    struct Case {
        const char* query;
        SearchFilter filter;
        Keys keys;
    };
    const Case cases[] = {
        {"party", {"Inbox", "", "", ""}, {3}},  // with its subfolders
        {"party", {"Sentedbox", "", "", ""}, {}},
        {"two", {"Draft", "", "", ""}, {4}},
        {"wifi", {"", "+4930123456", "", ""}, {2}},  // a recipient
        {"birthday", {"", "+491760364364", "", ""}, {1}},  // the sender
        {"birthday", {"", "+4930123456", "", ""}, {}},
        {"birthday", {"", "", "2009-06-01", "2009-06-30"}, {1}},
        {"birthday", {"", "", "2009-06-02", ""}, {}},
        {"birthday", {"", "", "", "2009-05-31"}, {}},
        {"two", {"", "", "2008-01-01", "2008-01-01"}, {5}},
        {"two", {"", "", "", "2008-12-31"}, {5}},  // a message without a time is on no day
    };
    for (const Case& c : cases) {
        const auto found = Find(c.query, c.filter);
        ASSERT_TRUE(std::holds_alternative<Keys>(found))
            << c.query << ": " << std::get<std::string>(found);
        EXPECT_EQ(std::get<Keys>(found), c.keys) << c.query << " " << c.filter.folderKey
                                                 << c.filter.contact << c.filter.from;
    }
}

TEST_F(Search, AQueryThatCannotBeReadSaysWhy) {
    Fill();
    const std::pair<SearchRequest, const char*> cases[] = {
        {{"\"unclosed phrase", {}}, "The search has a double quote without its closing one."},
        {{"   ", {}}, "Nothing to search for: type a word to find."},
        {{"-- ! \xF0\x9F\x8E\x89", {}},
         "Nothing to search for: the search needs a word of letters or digits."},
        {{"x", {"Junk", "", "", ""}},
         "Unknown folder key 'Junk': use Draft, Inbox, Outbox, Sentedbox or Wastebox."},
        {{"x", {"", "", "2009-02-29", ""}},
         "'2009-02-29' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01."},
        {{"x", {"", "", "", "June"}}, "'June' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01."},
    };
    for (const auto& [request, reason] : cases) {
        int32_t count = 0;
        EXPECT_EQ(CountSearch(db(), request, count), -1) << request.text;
        EXPECT_EQ(db().lastError, reason) << request.text;
        EXPECT_EQ(SearchPageRows(db(), request, 0, 50), nullptr);
    }
    // A leap day is a day.
    EXPECT_FALSE(FilterProblem({"", "", "2008-02-29", "2008-03-01"}));
}

// The rule the Find dialog shows beside its day fields.
TEST(SearchDays, ADayIsADayOfTheCalendar) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},             // no filter
        {"2010-01-01", true},
        {"2012-02-29", true},   // a leap year
        {"2000-02-29", true},   // a fourth century
        {"1601-01-01", true},   // the first day a FILETIME holds
        {"2010-13-45", false},
        {"2010-02-29", false},
        {"1900-02-29", false},  // a century that is no leap year
        {"2010-04-31", false},
        {"2010-00-10", false},
        {"1600-12-31", false},
        {"2010-1-1", false},
        {"2010/01/01", false},
        {"2010-01-01 ", false},
        {"June", false},
    };
    for (const auto& [day, fine] : cases) {
        const auto problem = DayProblem(day);
        EXPECT_EQ(!problem, fine) << day;
        if (problem) {
            EXPECT_EQ(*problem, std::string("'") + day +
                                    "' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01.");
        }
    }
}

TEST_F(Search, TriggersKeepTheIndexThroughPlainSqlChanges) {
    Fill();
    ExpectIndexExact();
    Raw("update SMSMsg set Subject = 'completely new words' where MsgID = 1");
    Raw("update SMSMsg set DTime = '2010-01-01 00:00:00' where MsgID = 5");
    Raw("update MsgRec set RecName = 'Janina' where MsgID = 2");
    Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values('+4940777', 'Kim', 1, 3)");
    Raw("update MsgRec set MsgID = 4 where RecName = 'Kim'");
    Raw("delete from MsgRec where RecName = 'Janina'");
    Raw("delete from SMSMsg where MsgID = 3");
    // A recipient row before its message, and a message key beyond 32 bits.
    Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values('+4950', 'Early', 1, 50)");
    Raw("insert into SMSMsg(MsgID, Subject, Folder, DTime) values(50, 'early bird', 'Inbox', "
        "'2011-05-05 05:05:05')");
    Raw("insert into SMSMsg(MsgID, Subject, Folder) values(5000000000, 'far away', 'Inbox')");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("grusse")), Keys{});
    EXPECT_EQ(std::get<Keys>(Find("completely")), Keys{1});
    EXPECT_EQ(std::get<Keys>(Find("two words")), (Keys{5, 4}));  // 5 is now the newest
    EXPECT_EQ(std::get<Keys>(Find("kim")), Keys{4});
    EXPECT_EQ(std::get<Keys>(Find("jan")), Keys{});
    EXPECT_EQ(std::get<Keys>(Find("tonight")), Keys{});
    EXPECT_EQ(std::get<Keys>(Find("early bird")), Keys{50});
    EXPECT_EQ(std::get<Keys>(Find("far")), Keys{5000000000});
    // The program's own edits and deletions go through the same triggers.
    EXPECT_FALSE(SaveMessageText(db(), 2, "a new password"));
    EXPECT_TRUE(DeleteContactMessages(db(), "+491760364364").empty());
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("password")), Keys{2});
    EXPECT_EQ(std::get<Keys>(Find("wifi")), Keys{});
    Raw("delete from MsgRec");
    Raw("delete from SMSMsg");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("words")), Keys{});
}

TEST_F(Search, DeleteAllEmptiesTheIndexWithoutATriggerRunPerRow) {
    Fill();
    int runs = -1;
    runs = TriggerRunsOf([&] { EXPECT_TRUE(DeleteAllMessages(db()).empty()); });
    EXPECT_EQ(runs, 0);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("words")), Keys{});
    // No name or number of the deleted messages stays in the file.
    EXPECT_EQ(Count("select count(*) from pvx_search_person"), 0);
    EXPECT_EQ(Count("select count(*) from pvx_search_people"), 0);
    const int64_t key = Insert("Inbox", "+1", "Al", "fresh words", "2012-01-01 00:00:00");
    EXPECT_EQ(std::get<Keys>(Find("words")), Keys{key});
    ExpectIndexExact();
}

TEST_F(Search, ADeleteAllThatFailsLeavesTheIndexAsItWas) {
    Fill();
    test::RegisterFailOn(db().connection);
    Raw("CREATE TRIGGER fail_delete BEFORE DELETE ON SMSMsg BEGIN SELECT fail_on(old.MsgID, 3); END");
    EXPECT_FALSE(DeleteAllMessages(db()).empty());
    Raw("DROP TRIGGER fail_delete");
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 5);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("two words")), (Keys{5, 4}));
}

TEST_F(Search, AnImportIndexesItsMessagesWithoutATriggerRunPerRow) {
    Fill();
    test::TransferBytes b;
    const int64_t when = 1262340000;  // 2010-01-01
    for (int i = 0; i < 30; ++i)
        test::AddMessage(b, i % 2 ? "Inbox" : "Sentedbox", when + 3600 * i,
                         i % 2 ? "" : "\"Ann\" <+4988" + std::to_string(i) + "> 1",
                         i % 2 ? "\"Ole\" <+4977" + std::to_string(i) + ">" : "",
                         "imported message number " + std::to_string(i) + "\n");
    const std::string path = WriteFile("in.pvx", b.File(30));
    int runs = -1;
    runs = TriggerRunsOf([&] { EXPECT_FALSE(ImportTransferFile(db(), path).error); });
    EXPECT_EQ(runs, 0);
    ExpectIndexExact();
    const auto found = Find("imported");
    ASSERT_TRUE(std::holds_alternative<Keys>(found));
    EXPECT_EQ(std::get<Keys>(found).size(), 30u);
    EXPECT_EQ(std::get<Keys>(Find("ann 881")).size(), 5u);  // +498810 to +498818
    EXPECT_EQ(std::get<Keys>(Find("ann 8814")).size(), 1u);  // +498814
    // Again: every record a duplicate, nothing indexed twice.
    EXPECT_FALSE(ImportTransferFile(db(), path).error);
    ExpectIndexExact();
    // An Android XML file goes the same way.
    const std::string xml =
        "<?xml version='1.0' encoding='UTF-8'?><smses count=\"1\"><sms address=\"+4912\" "
        "date=\"1300000000000\" type=\"1\" body=\"xml borne words\" read=\"1\" "
        "contact_name=\"Xena\" /></smses>";
    runs = TriggerRunsOf(
        [&] { EXPECT_FALSE(ImportAndroidXml(db(), WriteFile("in.xml", xml), {}).error); });
    EXPECT_EQ(runs, 0);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("xena borne")).size(), 1u);
}

// A long import indexes its messages a part at a time: after every record, every few records,
// or once at the end, the index ends as a build from the messages, with every person once.
TEST_F(Search, AnImportIndexesAPartAtATime) {
    Fill();
    const int64_t when = 1262340000;  // 2010-01-01
    int round = 0;
    for (const uint64_t every : {uint64_t{1}, uint64_t{7}, kImportCatchUpEvery}) {
        SCOPED_TRACE(every);
        ++round;
        test::TransferBytes b;
        for (int i = 0; i < 40; ++i)
            // Months running backwards now and then, so that keys do not always grow.
            test::AddMessage(b, i % 3 ? "Inbox" : "Sentedbox", when - 86400 * 31 * (i % 5) + i,
                             i % 3 ? "" : "\"Ann\" <+4988" + std::to_string(i % 4) + "> 1",
                             i % 3 ? "\"Ole\" <+4977" + std::to_string(i % 6) + ">" : "",
                             "round" + std::to_string(round) + " part " + std::to_string(i) + "\n");
        const std::string path = WriteFile("in.pvx", b.File(40));
        int runs = -1;
        runs = TriggerRunsOf(
            [&] { EXPECT_FALSE(ImportTransferFile(db(), path, {}, nullptr, every).error); });
        EXPECT_EQ(runs, 0);
        ExpectIndexExact();
        const auto found = Find("round" + std::to_string(round));
        ASSERT_TRUE(std::holds_alternative<Keys>(found));
        EXPECT_EQ(std::get<Keys>(found).size(), 40u);
        EXPECT_EQ(std::get<Keys>(Find("ole round" + std::to_string(round))).size(), 26u);
    }
    // The Android XML import the same way.
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?><smses>";
    for (int i = 0; i < 9; ++i)
        xml += "<sms address=\"+491" + std::to_string(i % 2) + "\" date=\"13000000" +
               std::to_string(i) + "0000\" type=\"1\" body=\"xml part " + std::to_string(i) +
               "\" read=\"1\" contact_name=\"Xena\" />";
    xml += "</smses>";
    AndroidXmlImportOptions options;
    options.catchUpEvery = 2;
    EXPECT_FALSE(ImportAndroidXml(db(), WriteFile("in.xml", xml), options).error);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("xena xml")).size(), 9u);
}

// Another program's first statement after an import (which changes the schema when it sets
// the triggers aside) deletes rows: it must not fail, and the index follows.
TEST_F(Search, AnotherProgramDeletesRightAfterAnImport) {
    Fill();
    CSqliteDb other;
    OpenDatabase(other, dir.File("db.smsdb"));
    int32_t n = 0;
    ASSERT_EQ(SqliteQueryInt(other, "select count(*) from SMSMsg", n), 0);
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", 1262340000, "", "\"Ole\" <+4977>", "fresh words\n");
    ASSERT_FALSE(ImportTransferFile(db(), WriteFile("in.pvx", b.File(1))).error);
    EXPECT_EQ(SqliteExec(other, "delete from msgrec where msgid = 2"), 1) << other.lastError;
    EXPECT_EQ(SqliteExec(other, "delete from smsmsg where msgid = 1"), 1) << other.lastError;
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("jan")), Keys{});
    EXPECT_EQ(std::get<Keys>(Find("grusse")), Keys{});
    EXPECT_EQ(std::get<Keys>(Find("fresh")), Keys{6});
}

TEST_F(Search, AnImportBesideAnotherProgramsTriggerKeepsTheIndexRowByRow) {
    Raw("CREATE TABLE other_log(n)");
    Raw("CREATE TRIGGER other_watch AFTER INSERT ON SMSMsg BEGIN INSERT INTO other_log VALUES(1); "
        "END");
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", 1262340000, "", "\"Ole\" <+4977>", "watched words\n");
    EXPECT_FALSE(ImportTransferFile(db(), WriteFile("in.pvx", b.File(1))).error);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("watched")).size(), 1u);
}

TEST_F(Search, AnOlderDatabaseGetsItsIndexWhenItOpens) {
    Fill();
    ASSERT_TRUE(test::DropOurObjects(db()));
    ASSERT_FALSE(HasSearchIndex(db()));
    int32_t count = 0;
    EXPECT_EQ(CountSearch(db(), {"words", {}}, count), -1);
    EXPECT_EQ(db().lastError, kNoSearchIndex);
    doc.reset();
    doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"), false);
    ASSERT_FALSE(HasSearchIndex(db()));
    uint64_t calls = 0, lastDone = 0, lastTotal = 0;
    ASSERT_TRUE(BuildSearchIndex(db(), [&](uint64_t done, uint64_t total) {
        ++calls;
        lastDone = done;
        lastTotal = total;
    }));
    EXPECT_GT(calls, 0u);
    EXPECT_EQ(lastDone, lastTotal);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("two words")), (Keys{5, 4}));
    // Without the progress argument the document builds it by itself.
    ASSERT_TRUE(test::DropOurObjects(db()));
    doc.reset();
    doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    ExpectIndexExact();
}

TEST_F(Search, PagesAreNewestFirstFromEitherEnd) {
    for (int i = 0; i < 130; ++i) {
        char when[32];
        std::snprintf(when, sizeof when, "2009-%02d-%02d 10:00:00", 1 + i / 28, 1 + i % 28);
        Insert("Inbox", "+1", "A", "hello number " + std::to_string(i), when);
    }
    const SearchRequest request{"hello", {}};
    int32_t total = 0;
    ASSERT_EQ(CountSearch(db(), request, total), 0);
    ASSERT_EQ(total, 130);
    for (int32_t offset : {0, 50, 100}) {
        const auto forward = SearchPageRows(db(), request, offset, 50);
        const auto backward = SearchPageRows(db(), request, offset, 50, total);
        ASSERT_TRUE(forward && backward);
        ASSERT_EQ(forward->size(), offset == 100 ? 30u : 50u);
        ASSERT_EQ(backward->size(), forward->size());
        for (size_t i = 0; i < forward->size(); ++i) {
            EXPECT_EQ(GetInt((*forward)[i], "MsgID"), GetInt((*backward)[i], "MsgID"));
            EXPECT_EQ(GetInt((*forward)[i], "MsgID"), static_cast<int32_t>(130 - offset - static_cast<int32_t>(i)));
        }
    }
    // The pane shows them as a selection of its own, with the marks.
    PaneSelection sel{request};
    PageState state;
    ASSERT_FALSE(ShowFirstPage(db(), sel, state));
    EXPECT_EQ(state, (PageState{3, 1}));
    state.currentPage = 3;
    const PageLoad load = LoadPage(db(), sel, state);
    ASSERT_FALSE(load.failure);
    ASSERT_EQ(load.messages.size(), 30u);
    EXPECT_EQ(load.messages.front().rec.MsgID, 30);
    EXPECT_EQ(load.messages.front().marked, "\x01hello\x02 number 29");
}

// Keys that run against time within a month, equal times, months apart and no time at all:
// every page, read from either end, holds what ordering all matches by time gives.
TEST_F(Search, PagesFollowTimeAcrossMonthsWhateverTheKeys) {
    const char* times[] = {"2009-03-31 23:59:59", "2009-03-01 00:00:00", "2009-03-15 12:00:00",
                           "2009-03-15 12:00:00", "2009-04-01 00:00:00", nullptr,
                           "2008-12-31 23:59:59", "2009-03-15 11:00:00", "2010-01-01 00:00:00",
                           "2009-03-02 00:00:00", nullptr, "2009-04-01 00:00:00"};
    for (int round = 0; round < 4; ++round)
        for (const char* when : times) Insert("Inbox", "+1", "A", "hello again", when);
    Raw("insert into SMSMsg(Subject, Folder, DTime) values('hello odd', 'Inbox', 'no date')");
    const auto expected = SqliteQuery(db(), "select MsgID from SMSMsg order by " +
                                                SearchMonthSql("DTime") +
                                                " desc, DTime desc, MsgID desc");
    ASSERT_TRUE(expected);
    const SearchRequest request{"hello", {}};
    int32_t total = 0;
    ASSERT_EQ(CountSearch(db(), request, total), 0);
    ASSERT_EQ(total, static_cast<int32_t>(expected->size()));
    for (int32_t size : {1, 5, 7, 49}) {
        for (int32_t offset = 0; offset < total; offset += size) {
            for (int32_t known : {-1, total}) {
                const auto rows = SearchPageRows(db(), request, offset, size, known);
                ASSERT_TRUE(rows);
                ASSERT_EQ(static_cast<int32_t>(rows->size()), std::min(size, total - offset));
                for (size_t i = 0; i < rows->size(); ++i)
                    EXPECT_EQ(GetInt((*rows)[i], "MsgID"),
                              GetInt((*expected)[static_cast<size_t>(offset) + i], "MsgID"))
                        << "page of " << size << " at " << offset << ", row " << i;
            }
        }
    }
    // Times order the messages as the folder pages do: the newest and the undated ends.
    EXPECT_EQ(GetInt(expected->front(), "MsgID"), 45);
    EXPECT_EQ(GetInt((*SearchPageRows(db(), request, 0, 1))[0], "MsgID"), 45);
    EXPECT_TRUE(SearchPageRows(db(), request, total, 50)->empty());
}

TEST_F(Search, PeopleNoRowNamesAnyMoreLeaveTheFile) {
    Fill();
    const int64_t more = Insert("Inbox", "+491760364364", "Zo\xC3\xAB", "second note", "2009-08-01 08:00:00");
    EXPECT_TRUE(DeleteContactMessages(db(), "+4930123456").empty());  // Jan, a recipient only
    ExpectIndexExact();
    EXPECT_EQ(Count("select count(*) from pvx_search_person where Name = 'Jan'"), 0);
    EXPECT_EQ(std::get<Keys>(Find("jan")), Keys{});
    // Zoë still sent a message: she stays until that one goes too.
    Raw("delete from SMSMsg where MsgID = 1");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("zoe")), Keys{more});
    Raw("delete from SMSMsg where MsgID = " + std::to_string(more));
    ExpectIndexExact();
    EXPECT_EQ(Count("select count(*) from pvx_search_person where Address = '+491760364364'"), 0);
    EXPECT_EQ(std::get<Keys>(Find("zoe")), Keys{});
    // Back again, under a key of her own.
    const int64_t again = Insert("Inbox", "+491760364364", "Zo\xC3\xAB", "hello again", "2010-01-01 00:00:00");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("zoe")), Keys{again});
    EXPECT_EQ(std::get<Keys>(Find("364364")), Keys{again});
}

TEST_F(Search, AnIndexOfAnEarlierLayoutIsMadeAgain) {
    Fill();
    ASSERT_TRUE(HasSearchIndex(db()));
    // An earlier version's trigger: same name, other words.
    Raw("drop trigger pvx_search_msg_insert");
    Raw("create trigger pvx_search_msg_insert after insert on SMSMsg begin select 1; end");
    EXPECT_FALSE(HasSearchIndex(db()));
    EnsureSearchIndex(db());
    ExpectIndexExact();
    Insert("Inbox", "+7", "Newcomer", "fresh text", "2009-08-01 00:00:00");
    EXPECT_EQ(std::get<Keys>(Find("newcomer fresh")), Keys{6});
}

TEST(SearchText, MarksAndSnippets) {
    SetCodePage("UTF-8");
    const std::vector<std::string> texts = {
        "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
        "say two words, two",
        "nothing here",
        "has \x01 a mark byte: grusse",
    };
    const auto marked = MarkMatches({"grusse \"two words\" koln", {}}, texts);
    ASSERT_EQ(marked.size(), 4u);
    EXPECT_EQ(marked[0], "\x01Gr\xC3\xBC\xC3\x9F" "e\x02 aus \x01K\xC3\xB6ln\x02");
    EXPECT_EQ(marked[1], "say \x01two words\x02, two");
    EXPECT_EQ(marked[2], "");
    EXPECT_EQ(marked[3], "");

    EXPECT_EQ(SnippetOf("short \x01text\x02\r\nhere"), "short \x01text\x02  here");
    const std::string longText = std::string(200, 'a') + " lead in words before the \x01match\x02 " +
                                 "and then a long tail " + std::string(200, 'b');
    const std::string snippet = SnippetOf(longText, 40);
    EXPECT_EQ(snippet, "...words before the \x01match\x02 and then a long...");
    // A cut inside a marked phrase keeps the marks paired.
    EXPECT_EQ(SnippetOf("\x01" + std::string(50, 'x') + " " + std::string(50, 'y') + "\x02", 20),
              "\x01" + std::string(50, 'x') + "\x02...");

    const auto split = SplitSearchText("a \"b  c\" d\"e f\"");
    ASSERT_TRUE(std::holds_alternative<std::vector<SearchTerm>>(split));
    EXPECT_EQ(std::get<std::vector<SearchTerm>>(split),
              (std::vector<SearchTerm>{{"a", false}, {"b  c", true}, {"d", false}, {"e f", true}}));
    EXPECT_EQ(MatchExpression({{"a\"b", false}, {"c d", true}}), "\"a\"\"b\"* AND \"c d\"");
}

}  // namespace
}  // namespace parvox
