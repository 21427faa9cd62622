// The search tests' database: messages written by plain SQL as any other program writes them,
// the keys a search finds, and a check that the index holds exactly what a build makes.
#pragma once

#include "manager/database/search.h"
#include "manager/database/search_index.h"
#include "tests/manager/db_fixture.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace parvox::test {

class SearchDbTest : public DbTest {
protected:
    // A message through plain SQL, as any other program writes one; its key.
    int64_t Insert(const std::string& folder, const char* sendAddress, const char* sender,
                   const std::string& text, const char* dtime,
                   const std::vector<std::pair<std::string, std::string>>& recipients = {}) {
        auto textOrNull = [](const char* s) {
            return s ? CSqliteParam::Text(s) : CSqliteParam::Null();
        };
        EXPECT_EQ(SqliteExec(db(),
                             "insert into SMSMsg(SendAddress, Sender, Subject, Folder, DTime) "
                             "values(?, ?, ?, ?, ?)",
                             {textOrNull(sendAddress), textOrNull(sender), CSqliteParam::Text(text),
                              CSqliteParam::Text(folder), textOrNull(dtime)}),
                  1)
            << db().lastError;
        const int64_t key = sqlite3_last_insert_rowid(db().connection);
        for (const auto& [name, address] : recipients)
            EXPECT_EQ(SqliteExec(db(),
                                 "insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) "
                                 "values(?, ?, 1, ?)",
                                 {CSqliteParam::Text(address), CSqliteParam::Text(name),
                                  CSqliteParam::Int64(key)}),
                      1);
        return key;
    }

    // The keys a search finds, in its order; or the failure's text.
    std::variant<std::vector<int64_t>, std::string> Find(const std::string& text,
                                                         const SearchFilter& filter = {}) {
        const SearchRequest request{text, filter};
        int32_t count = -1;
        if (CountSearch(db(), request, count) != 0) return db().lastError;
        const auto rows = SearchPageRows(db(), request, 0, 1000);
        if (!rows) return "page: " + db().lastError;
        std::vector<int64_t> keys;
        for (const CSqliteRow& row : *rows) keys.push_back(GetInt64(row, "MsgID"));
        if (static_cast<int32_t>(keys.size()) != count) return std::string("count differs");
        return keys;
    }

    // The index holds exactly what a build from the messages holds, word by word and position
    // by position.
    void ExpectIndexExact() {
        ASSERT_TRUE(HasSearchIndex(db()));
        ASSERT_TRUE(ApplySearchChanges(db()));
        EXPECT_EQ(Count("select count(*) from pvx_search_queue"), 0);
        Raw("DROP TABLE IF EXISTS temp.chk");
        Raw("CREATE VIRTUAL TABLE temp.chk USING fts5(Body, People, content='', columnsize=0, "
            "tokenize='unicode61 remove_diacritics 2')");
        Raw("INSERT INTO temp.chk(rowid, Body, People) SELECT SearchKey, pvx_search_fold(Body, "
            "Names), People FROM pvx_search_source");
        Raw("CREATE VIRTUAL TABLE IF NOT EXISTS temp.kept USING fts5vocab(main, pvx_search, instance)");
        Raw("CREATE VIRTUAL TABLE IF NOT EXISTS temp.built USING fts5vocab(temp, chk, instance)");
        const char* kCols = "term, doc, col, offset";
        EXPECT_EQ(Count(std::string("select count(*) from (select ") + kCols +
                        " from temp.kept except select " + kCols + " from temp.built)"),
                  0);
        EXPECT_EQ(Count(std::string("select count(*) from (select ") + kCols +
                        " from temp.built except select " + kCols + " from temp.kept)"),
                  0);
        Raw("DROP TABLE temp.kept");
        Raw("DROP TABLE temp.built");
        Raw("DROP TABLE temp.chk");
        // The people are exactly those the rows name, each counted once per row, and the
        // person index holds exactly them.
        const std::string named =
            "select n, a, count(*) from (select coalesce(Sender, '') n, coalesce(SendAddress, '') "
            "a from SMSMsg union all select coalesce(RecName, ''), coalesce(RecAddress, '') from "
            "MsgRec) group by n, a";
        const std::string kept = "select Name, Address, Refs from pvx_search_person";
        EXPECT_EQ(Count("select count(*) from (" + named + " except " + kept + ")"), 0);
        EXPECT_EQ(Count("select count(*) from (" + kept + " except " + named + ")"), 0);
        EXPECT_EQ(Count("select count(*) from (select Id from pvx_search_person except select "
                        "rowid from pvx_search_people)"),
                  0);
        EXPECT_EQ(Count("select count(*) from (select rowid from pvx_search_people except select "
                        "Id from pvx_search_person)"),
                  0);
        // Every message keyed outside the direct keys has its slot, and no other has one.
        EXPECT_EQ(Count("select count(*) from (select MsgID from SMSMsg where MsgID not between 0 "
                        "and 2147483647 except select MsgID from pvx_search_slot)"),
                  0);
        EXPECT_EQ(Count("select count(*) from (select MsgID from pvx_search_slot except select "
                        "MsgID from SMSMsg where MsgID not between 0 and 2147483647)"),
                  0);
    }
};

using Keys = std::vector<int64_t>;

}  // namespace parvox::test
