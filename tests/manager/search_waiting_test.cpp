// A search only reads. What another program changed and the index has not taken in yet (on a
// file this program cannot write, or simply before this program next writes) is read beside the
// index, so a new text is found and a deleted message is not counted; beyond what a search reads
// beside it the answer says it may be out of date. The writers take the changes in.
#include "manager/database/edits.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/search_run.h"
#include "tests/manager/search_fixture.h"

#include <fstream>
#include <sstream>

namespace parvox {
namespace {

using test::Keys;

class SearchWaiting : public test::SearchDbTest {
protected:
    void SetUp() override {
        SearchDbTest::SetUp();
        Insert("Inbox", "+491760364364", "Zoe", "old greeting from home", "2009-06-01 10:00:00");
        Insert("Sentedbox", "+4915100000000", "Me", "a message to delete", "2009-06-15 08:30:00",
               {{"Jan", "+4930123456"}});
        Insert("Inbox", "+4917112345", "Mum", "dinner at eight", "2009-07-02 21:00:00");
        ASSERT_TRUE(ApplySearchChanges(db()));
        other.emplace();
        OpenDatabase(*other, dir.File("db.smsdb"));
    }
    void Elsewhere(const std::string& sql) {
        ASSERT_EQ(SqliteExec(*other, sql), 1) << sql << ": " << other->lastError;
    }
    std::string FileBytes() {
        std::ifstream in(dir.File("db.smsdb"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::optional<CSqliteDb> other;
};

TEST_F(SearchWaiting, ASearchAnswersFromTheMessagesAsTheyStandAndWritesNothing) {
    Elsewhere("update SMSMsg set Subject = 'fresh greeting' where MsgID = 1");
    Elsewhere("delete from SMSMsg where MsgID = 2");
    Elsewhere("insert into SMSMsg(SendAddress, Sender, Subject, Folder, DTime) values('+4940555', "
              "'Quentin', 'brand new words', 'Inbox', '2009-08-01 09:00:00')");
    Elsewhere("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values('+4933', 'Rita', 1, 3)");
    // Whether the file can be written or not, the answer is the same and nothing is written.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        Raw(readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
        const std::string before = FileBytes();
        int32_t version = -1;
        ASSERT_EQ(SqliteQueryInt(*other, "PRAGMA data_version", version), 0);
        const std::pair<const char*, Keys> cases[] = {
            {"greeting", {1}},        // the new text; the old one is gone
            {"old", {}},
            {"delete", {}},           // a deleted message is not counted
            {"jan", {}},              // nor its recipient
            {"brand", {4}},           // a new message
            {"quentin", {4}},         // by a person the person index does not know yet
            {"4940555", {4}},         // digits inside the new person's number
            {"rita dinner", {3}},     // a new recipient of a message the index holds
            {"eight", {3}},
            {"zoe", {1}},
        };
        for (const auto& [query, keys] : cases) {
            const auto found = Find(query);
            ASSERT_TRUE(std::holds_alternative<Keys>(found)) << query << std::get<std::string>(found);
            EXPECT_EQ(std::get<Keys>(found), keys) << query;
        }
        EXPECT_EQ(std::get<Keys>(Find("brand", {"Inbox", "", "", ""})), Keys{4});
        EXPECT_EQ(std::get<Keys>(Find("brand", {"Sentedbox", "", "", ""})), Keys{});
        EXPECT_EQ(std::get<Keys>(Find("greeting", {"", "", "2009-06-01", "2009-06-01"})), Keys{1});
        // A page read from the oldest end sees the same: message 4, then 3, then 1.
        EXPECT_EQ(std::get<Keys>(Find("49")), (Keys{4, 3, 1}));
        const auto oldest = SearchPageRows(db(), {"49", {}}, 2, 1, 3);
        ASSERT_TRUE(oldest);
        ASSERT_EQ(oldest->size(), 1u);
        EXPECT_EQ(GetInt64(oldest->front(), "MsgID"), 1);
        EXPECT_EQ(FileBytes(), before);
        int32_t after = -1;
        ASSERT_EQ(SqliteQueryInt(*other, "PRAGMA data_version", after), 0);
        EXPECT_EQ(after, version);  // no other connection saw a commit
        EXPECT_GT(Count("select count(*) from pvx_search_queue"), 0);
    }
    // A writer takes them in; the answers stay.
    Raw("PRAGMA query_only = 0");
    EXPECT_FALSE(SaveEditedText(db(), 3, "dinner at nine"));
    EXPECT_EQ(Count("select count(*) from pvx_search_queue"), 0);
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("quentin brand")), Keys{4});
    EXPECT_EQ(std::get<Keys>(Find("rita nine")), Keys{3});
}

TEST_F(SearchWaiting, TheWritersTakeTheWaitingChangesIn) {
    const auto waitingAfter = [&](const std::function<void()>& write) {
        Elsewhere("update SMSMsg set Subject = 'elsewhere' where MsgID = 1");
        write();
        return Count("select count(*) from pvx_search_queue");
    };
    EXPECT_EQ(waitingAfter([&] { EXPECT_TRUE(DeleteMessages(db(), {2}).empty()); }), 0);
    EXPECT_EQ(waitingAfter([&] { EXPECT_TRUE(DeleteContactMessages(db(), "+4917112345").empty()); }),
              0);
    EXPECT_EQ(waitingAfter([&] { EXPECT_FALSE(SaveMessageText(db(), 1, "mine")); }), 0);
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", 1262340000, "", "\"Ole\" <+4977>", "imported words\n");
    EXPECT_EQ(waitingAfter([&] {
                  EXPECT_FALSE(ImportTransferFile(db(), WriteFile("in.pvx", b.File(1))).error);
              }),
              0);
    ExpectIndexExact();
}

TEST_F(SearchWaiting, MoreChangesThanASearchReadsBesideTheIndexAreSaid) {
    const auto countOf = [&](const char* query, bool& stale) {
        const auto prepared = std::get<PreparedSearch>(PrepareSearch({query, {}}));
        int32_t count = -1;
        EXPECT_EQ(CountPreparedSearch(db(), prepared, count, &stale), 0);
        return count;
    };
    bool stale = true;
    EXPECT_EQ(countOf("dinner", stale), 1);
    EXPECT_FALSE(stale);
    Elsewhere("BEGIN");
    Elsewhere("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(kMostWaitingChanges) +
              ") INSERT INTO SMSMsg(Subject, Folder, DTime) SELECT 'dinner ' || i, 'Inbox', "
              "'2010-01-01 00:00:00' FROM n");
    Elsewhere("COMMIT");
    // The index's answer, said to be out of date.
    EXPECT_EQ(countOf("dinner", stale), 1);
    EXPECT_TRUE(stale);
    Raw("PRAGMA query_only = 1");
    PaneSelection sel{SearchRequest{"dinner", {}}};
    PageState state;
    EXPECT_FALSE(ShowFirstPage(db(), sel, state));
    EXPECT_TRUE(sel.searchStale);
    // Taken in by a writer, the answer is whole again.
    Raw("PRAGMA query_only = 0");
    EXPECT_TRUE(DeleteMessages(db(), {2}).empty());
    EXPECT_EQ(countOf("dinner", stale), static_cast<int32_t>(kMostWaitingChanges) + 1);
    EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace parvox
