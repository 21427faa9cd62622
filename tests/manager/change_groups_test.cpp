// The commands that change messages against a database they cannot write: held by another
// program past the wait, or read-only. Each ends with one message and nothing changed.
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/transaction.h"
#include "tests/manager/db_fixture.h"

#include <functional>

namespace parvox {
namespace {

using test::DbTest;

constexpr const char* kBusy =
    "Error occurred, the database is busy: another program is using it; try again later";
constexpr const char* kReadOnly = "Error occurred, attempt to write a readonly database";

struct Command {
    const char* name;
    std::function<Outcomes(CSqliteDb&)> run;
};
// Test names print the case by its name.
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

Outcomes Edit(CSqliteDb& db) {
    if (auto failure = SaveMessageText(db, 1, "changed")) return {*failure};
    return {};
}

const Command kCommands[] = {
    {"DeleteAll", [](CSqliteDb& db) { return DeleteAllMessages(db); }},
    {"DeleteMessages",
     [](CSqliteDb& db) { return DeleteMessages(db, {1, 2, 3, 4, 5, 6, 7, 8}); }},
    {"DeleteContact", [](CSqliteDb& db) { return DeleteContactMessages(db, "+1"); }},
    {"Edit", Edit},
};

class ChangeGroups : public DbTest, public ::testing::WithParamInterface<Command> {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Eight messages with the contact +1, each with two recipient rows.
        for (int i = 1; i <= 8; ++i) {
            const std::string id = std::to_string(i);
            Raw("insert into SMSMsg(MsgID, SendAddress, Subject, Folder) values (" + id +
                ", '+900', 'm" + id + "', 'Sentedbox')");
            Raw("insert into MsgRec(RecAddress, MsgID) values ('+1', " + id + "), ('+2', " + id +
                ")");
        }
        Raw("insert into SMSMsg(SendAddress, Subject, Folder) values ('+900', 'x', 'Inbox')");
    }
    // Every row of both tables, so that any change shows.
    std::string Contents() {
        std::string out;
        for (const char* sql : {"select MsgID || Subject as r from SMSMsg order by MsgID",
                                "select MsgID || RecAddress as r from MsgRec order by MsgRecID"}) {
            const auto rows = SqliteQuery(db(), sql);
            EXPECT_TRUE(rows) << db().lastError;
            for (const auto& row : *rows) out += GetText(row, "r") + " ";
        }
        return out;
    }
};

TEST_P(ChangeGroups, ADatabaseHeldByAnotherProgramIsLeftAsItWasWithOneBusyMessage) {
    const std::string before = Contents();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("db.smsdb").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db().connection, 20);

    EXPECT_EQ(GetParam().run(db()), (Outcomes{{kBusy, true}}));
    EXPECT_EQ(db().transactionDepth, 0);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Contents(), before);
}

TEST_P(ChangeGroups, AReadOnlyDatabaseGivesOneErrorOnce) {
    const std::string before = Contents();
    Raw("PRAGMA query_only = 1");
    EXPECT_EQ(GetParam().run(db()), (Outcomes{{kReadOnly, true}}));
    EXPECT_EQ(db().transactionDepth, 0);
    Raw("PRAGMA query_only = 0");
    EXPECT_EQ(Contents(), before);
}

// A failure after some statements went through undoes them: the last statement of each
// command is refused.
TEST_P(ChangeGroups, AFailureHalfWayUndoesWhatWentBefore) {
    const std::string before = Contents();
    Raw("create trigger refuse before delete on SMSMsg when old.MsgID = 8 "
        "begin select raise(abort, 'refused'); end");
    Raw("create trigger refuse2 before update on SMSMsg begin select raise(abort, 'refused'); "
        "end");
    EXPECT_EQ(GetParam().run(db()), (Outcomes{{"Error occurred, refused", true}}));
    EXPECT_EQ(db().transactionDepth, 0);
    EXPECT_EQ(Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChangeGroups, ::testing::ValuesIn(kCommands),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace parvox
