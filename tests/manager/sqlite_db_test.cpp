/*
 * Checks the thin layer over SQLite: how statements and queries report their outcome, and how
 * nested groups share one transaction. The fixture's tests each work on an in-memory table,
 * changing it through the layer and then comparing the layer's own state (transactionDepth,
 * lastError) with what SQLite itself reports. Where a test needs the two to disagree, it calls
 * sqlite3_exec directly, which the depth counter does not see. SqliteExec answers 1 for success
 * and 0 for failure, while SqliteQueryInt answers 0 for a value, 1 for none and -1 for failure.
 */
#include "manager/database/sqlite_db.h"
#include "manager/database/transaction.h"
#include "tests/manager/db_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace parvox {
namespace {

// GoogleTest makes a new fixture object for each test, so every test starts with an empty table t
// and no rows carry over.
class SqliteLayer : public ::testing::Test {
protected:
    void SetUp() override {
        OpenDatabase(db, ":memory:");
        ASSERT_EQ(db.openFailed, 0);
        ASSERT_EQ(SqliteExec(db, "create table t(a integer, b text, c real, d blob)"), 1);
    }
    // The count starts at -1 so that a failed query cannot pass for an empty table. It goes
    // through SqliteQueryInt, which fails while a group's transaction is lost, so such a group
    // must be rolled back first.
    int32_t Rows() {
        int32_t n = -1;
        EXPECT_EQ(SqliteQueryInt(db, "select count(*) from t", n), 0);
        return n;
    }
    // SQLite turns autocommit off for as long as a transaction is open. Asking it directly shows
    // the real state even when transactionDepth says otherwise.
    bool InSqliteTransaction() { return sqlite3_get_autocommit(db.connection) == 0; }
    CSqliteDb db;
};

TEST_F(SqliteLayer, NestedBeginsShareOneTransactionAndCommitOnce) {
    BeginTransaction(db);
    BeginTransaction(db);
    EXPECT_EQ(db.transactionDepth, 2);
    EXPECT_TRUE(InSqliteTransaction());
    ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
    CommitTransaction(db);
    EXPECT_EQ(db.transactionDepth, 1);
    EXPECT_TRUE(InSqliteTransaction()) << "the inner commit must not commit";
    CommitTransaction(db);
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_FALSE(InSqliteTransaction());
    CommitTransaction(db);  // at depth 0: nothing
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteLayer, RollbackAbandonsTheWholeNesting) {
    // Three begins bring the depth to 3, and the single rollback below must take it straight to 0,
    // not to 2.
    for (int i = 0; i < 3; ++i) BeginTransaction(db);
    ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
    EXPECT_TRUE(RollbackTransaction(db));
    EXPECT_EQ(db.transactionDepth, 0);
    CommitTransaction(db);
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(RollbackTransaction(db)) << "no rollback at depth 0";
}

TEST_F(SqliteLayer, FailedBeginLeavesDepthZeroAndARollbackOfNothingEndsTheGroup) {
    // Opened behind the layer's back: the depth is still 0, so BeginTransaction issues a real
    // BEGIN, which SQLite refuses inside an open transaction.
    ASSERT_EQ(sqlite3_exec(db.connection, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    // A transaction is already open outside the protocol.
    EXPECT_FALSE(BeginTransaction(db));
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_NE(db.lastError.find("within a transaction"), std::string::npos) << db.lastError;
    ASSERT_EQ(sqlite3_exec(db.connection, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(BeginTransaction(db));
    ASSERT_EQ(sqlite3_exec(db.connection, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // The group's transaction has ended outside it: the rollback has nothing left to undo and
    // ends the group, so that the next group begins a transaction of its own again.
    EXPECT_TRUE(RollbackTransaction(db));
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_TRUE(BeginTransaction(db));
    // Had the depth stayed at 1, the begin above would have counted as a nested one and opened
    // nothing; only SQLite's own state tells the two apart.
    EXPECT_TRUE(InSqliteTransaction());
    EXPECT_TRUE(RollbackTransaction(db));
}

// SQLite ends the transaction itself when the database cannot grow (a full disk; here its page
// limit). The group's later statements must not run, each committing on its own: they fail
// with the full disk, and so does the commit, until the rollback ends the group.
TEST_F(SqliteLayer, AGroupWhoseTransactionSqliteEndedRunsNothingMore) {
    // Committed before the group, so it must survive the rollback. It also gives the table a page
    // with room for the small rows that follow once the file may not grow.
    ASSERT_EQ(SqliteExec(db, "insert into t(a) values(0)"), 1);
    int32_t pages = 0;
    ASSERT_EQ(SqliteQueryInt(db, "PRAGMA page_count", pages), 0);
    int32_t limit = 0;  // the pragma answers with the limit it set
    // With the limit at the present page count, no new page can be added.
    ASSERT_EQ(SqliteQueryInt(db, "PRAGMA max_page_count = " + std::to_string(pages), limit), 0);
    ASSERT_EQ(limit, pages);
    TransactionScope group(db);
    ASSERT_TRUE(group.Began());
    ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
    // 100000 bytes exceed even SQLite's largest page of 65536, so this row needs new pages
    // whatever the page size.
    ASSERT_EQ(SqliteExec(db, "insert into t(d) values(zeroblob(100000))"), 0);
    EXPECT_TRUE(IsDiskFull(db)) << db.lastError;
    if (InSqliteTransaction()) GTEST_SKIP() << "this SQLite kept the transaction";
    const std::string full = db.lastError;
    // With its transaction gone, SQLite is back in autocommit, and this insert would be stored for
    // good if the layer let it through; the count of 1 after the rollback would then be 2.
    EXPECT_EQ(SqliteExec(db, "insert into t(a) values(2)"), 0);
    EXPECT_EQ(db.lastError, full);
    EXPECT_TRUE(IsDiskFull(db));
    int32_t n = -1;
    EXPECT_EQ(SqliteQueryInt(db, "select count(*) from t", n), -1);
    // A failed commit does not close the group: the depth stays at 1 until a rollback.
    EXPECT_FALSE(group.Commit());
    EXPECT_EQ(db.lastError, full);
    EXPECT_EQ(db.transactionDepth, 1);
    EXPECT_TRUE(RollbackTransaction(db));
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_EQ(Rows(), 1);  // the row from before the group only
    // The scope object is still alive here. This begin and its commit bring the depth back to 0
    // before the scope is left, where a rollback has nothing to undo.
    EXPECT_TRUE(BeginTransaction(db));
    EXPECT_EQ(SqliteExec(db, "insert into t(a) values(3)"), 1);
    CommitTransaction(db);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(SqliteLayer, AScopeRollsBackUnlessCommitted) {
    {
        TransactionScope group(db);
        ASSERT_TRUE(group.Began());
        ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
    }  // left without a commit, as by an early return
    EXPECT_EQ(db.transactionDepth, 0);
    EXPECT_FALSE(InSqliteTransaction());
    EXPECT_EQ(Rows(), 0);
    {
        TransactionScope group(db);
        ASSERT_EQ(SqliteExec(db, "insert into t(a) values(2)"), 1);
        EXPECT_TRUE(group.Commit());
        EXPECT_FALSE(group.Commit()) << "a group commits once";
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteLayer, NestedScopesShareTheOuterTransaction) {
    {
        TransactionScope outer(db);
        {
            // The inner scope raises the depth to 2 and its commit lowers it to 1, so the row is
            // stored only by the outer commit.
            TransactionScope inner(db);
            ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
            EXPECT_TRUE(inner.Commit());
            EXPECT_TRUE(InSqliteTransaction()) << "the inner commit must not commit";
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Rows(), 1);
    {
        TransactionScope outer(db);
        ASSERT_EQ(SqliteExec(db, "insert into t(a) values(2)"), 1);
        {
            TransactionScope inner(db);  // fails and leaves without a commit
        }
        // The inner rollback abandoned the whole nesting: the outer group cannot commit.
        EXPECT_EQ(db.transactionDepth, 0);
        // The false result is how the outer group learns that its row 2 is gone; the count below
        // stays at the 1 from the first block.
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteLayer, AScopeThatCannotBeginChangesNothingOnLeaving) {
    ASSERT_EQ(sqlite3_exec(db.connection, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        TransactionScope group(db);
        EXPECT_FALSE(group.Began());
        EXPECT_FALSE(group.Commit());
        // At depth 0 the layer still runs statements, so this row joins the transaction opened
        // directly. It would be lost if leaving the scope rolled back.
        ASSERT_EQ(SqliteExec(db, "insert into t(a) values(1)"), 1);
    }
    EXPECT_TRUE(InSqliteTransaction()) << "the other transaction is not the scope's to end";
    ASSERT_EQ(sqlite3_exec(db.connection, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(SqliteLayer, ExecCountsARowAsFailureAndReportsErrors) {
    // The statement itself is valid, but it yields a row, and success means finishing without one.
    EXPECT_EQ(SqliteExec(db, "select 1"), 0);
    EXPECT_EQ(SqliteExec(db, "insert into nowhere values(1)"), 0);
    EXPECT_EQ(db.lastError, "no such table: nowhere");
    // A bind beyond the statement's parameters fails the call.
    EXPECT_EQ(SqliteExec(db, "insert into t(a) values(?)",
                         {CSqliteParam::Int(1), CSqliteParam::Int(2)}),
              0);
    EXPECT_EQ(db.lastError, "column index out of range");
    // The first value did fit its parameter, so a row here would mean the statement ran despite
    // the failed bind.
    EXPECT_EQ(Rows(), 0);
}

TEST_F(SqliteLayer, QueryIntValueNoneAndFailure) {
    int32_t out = 42;
    EXPECT_EQ(SqliteQueryInt(db, "select a from t", out), 1);
    EXPECT_EQ(out, 42) << "no row leaves out untouched";
    // A row holding NULL is answered like no row at all, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(SqliteQueryInt(db, "select null", out), 1);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(SqliteQueryInt(db, "select count(*) from t", out), 0);
    EXPECT_EQ(out, 0);
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(SqliteQueryInt(db, "select 4294967297", out), 0);
    EXPECT_EQ(out, 1) << "truncated to 32 bits";
    EXPECT_EQ(SqliteQueryInt(db, "select * from missing", out), -1);
    EXPECT_EQ(db.lastError, "no such table: missing");
}

TEST_F(SqliteLayer, RowsMapColumnsByStorageClass) {
    // 0x1FFFFFFFE needs 33 bits; its low 32 bits are 0xFFFFFFFE, which GetInt gives as -2.
    ASSERT_EQ(SqliteExec(db, "insert into t values(?, ?, ?, x'0102')",
                         {CSqliteParam::Int64(0x1FFFFFFFEll), CSqliteParam::Text("héllo"),
                          CSqliteParam::Double(2.5)}),
              1);
    ASSERT_EQ(SqliteExec(db, "insert into t values(?, ?, ?, null)",
                         {CSqliteParam::Word(0xFFFFFFFFu), CSqliteParam::Null(),
                          CSqliteParam::Tagged(99)}),
              1);
    // The integer is selected again as b2 because b, renamed to a, hides it under its own name.
    const auto rows = SqliteQuery(db, "select a, b, c, d, a as b2, b as a from t order by rowid");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    const CSqliteRow& r0 = (*rows)[0];
    EXPECT_EQ(GetInt(r0, "b2"), static_cast<int32_t>(0xFFFFFFFEu))
        << "low 32 bits of a 64-bit integer";
    EXPECT_EQ(GetText(r0, "b"), "héllo");
    EXPECT_TRUE(IsNull(r0, "d")) << "a BLOB has no entry";
    EXPECT_TRUE(IsNull(r0, "nope"));
    EXPECT_FALSE(IsNull(r0, "c"));
    // Two columns named "a": the later one (the text b) wins.
    EXPECT_EQ(GetText(r0, "a"), "héllo");
    const CSqliteRow& r1 = (*rows)[1];
    EXPECT_EQ(GetInt(r1, "b2"), -1) << "a word with all bits set reads back as -1";
    EXPECT_TRUE(IsNull(r1, "b"));
    // NULL reads as empty text, so only IsNull can tell it from a stored empty string.
    EXPECT_EQ(GetText(r1, "b"), "");
    EXPECT_TRUE(IsNull(r1, "c")) << "an unknown tag binds nothing";
}

TEST_F(SqliteLayer, FailingStepIsAFailedQueryNotAShortList) {
    test::RegisterFailOn(db.connection);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(SqliteExec(db, "insert into t(a) values(?)", {CSqliteParam::Int(i)}), 1);
    // The error for the value 3 must void the whole result; a list of the rows read so far would
    // look complete to the caller.
    EXPECT_FALSE(SqliteQuery(db, "select fail_on(a, 3) as a from t order by a"));
    EXPECT_EQ(db.lastError, "injected failure");
    const auto ok = SqliteQuery(db, "select fail_on(a, 9) as a from t order by a");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 5u);
}

TEST_F(SqliteLayer, StatementsAreReusableAfterEveryOutcome) {
    const std::string sql = "select a from t where a = ?";
    int32_t out = 0;
    ASSERT_EQ(SqliteExec(db, "insert into t(a) values(7)"), 1);
    EXPECT_EQ(SqliteQueryInt(db, sql, out, {CSqliteParam::Int(7)}), 0);
    // The same text runs with another value: 8 must find nothing, which would fail if the 7 of the
    // call before were still bound.
    EXPECT_EQ(SqliteQueryInt(db, sql, out, {CSqliteParam::Int(8)}), 1);
    // A statement left after its first row must not hold the table: a drop must succeed.
    EXPECT_EQ(SqliteExec(db, "drop table t"), 1) << db.lastError;
}

TEST(SqliteOpen, OpenFailureIsRecorded) {
    CSqliteDb db;
    // SQLite creates a missing database file but not its missing folders, so this open fails.
    OpenDatabase(db, "/nonexistent-folder/sub/db.smsdb");
    EXPECT_EQ(db.openFailed, 1);
    EXPECT_FALSE(db.lastError.empty());
}

}  // namespace
}  // namespace parvox
