/*
 * Builds transfer files in memory, imports them into the fixture's database and compares the
 * outcome text, the error flag and the rows left in SMSMsg and MsgRec. TransferBytes collects
 * records, and its File call takes the record count the file announces, which one test sets higher
 * than the complete records it wrote. Import adds the two helpers the tests share: ImportBytes for
 * the way in and Dump for reading rows back. Failing imports are also checked for a rollback, seen
 * as unchanged row counts and a transactionDepth of 0.
 */
#include "manager/database/import.h"
#include "manager/database/set_aside.h"
#include "transfer/reader.h"

#include <chrono>
#include <thread>
#include "tests/manager/db_fixture.h"

namespace parvox {
namespace {

using test::AddMessage;
using test::DbTest;
using test::TransferBytes;

// That is 08:30 UTC; the time texts expected below are local time, so they hold only in a zone two
// hours ahead of UTC on that day.
constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

class Import : public DbTest {
protected:
    // Goes through a real file because the import takes a path; a second name lets a test import
    // the same bytes from another file.
    Outcome ImportBytes(const std::string& bytes, const std::string& name = "in.pvx") {
        return ImportTransferFile(db(), WriteFile(name, bytes));
    }
    // Prints each row as one line of values ended by "|". The columns come in the order of the
    // list below, not of the select, and NULL is spelled out, so it differs from an empty text.
    std::string Dump(const std::string& sql) {
        const auto rows = SqliteQuery(db(), sql);
        EXPECT_TRUE(rows) << db().lastError;
        std::string out;
        for (const auto& r : *rows) {
            for (const char* c : {"MsgID", "SendAddress", "Sender", "Subject", "MsgClass",
                                  "Folder", "MTime", "DTime", "MsgFlag", "LWDTime", "HWDTime",
                                  "LWMTime", "HWMTime", "MsgSize", "MsgRecID", "RecAddress",
                                  "RecName", "RecFlag"}) {
                // A column the query did not return is skipped without a mark, which lets one list
                // serve both tables.
                const CSqliteValue* v = r.Find(c);
                if (!v) continue;
                // Integers come back signed, so a stored 32-bit word with its top bit set prints
                // as negative: 0xFFFFFFFF gives -1.
                if (const auto* i = std::get_if<int32_t>(v))
                    out += std::to_string(*i);
                else if (const auto* t = std::get_if<std::string>(v))
                    out += *t;
                else
                    out += "NULL";
                out += "|";
            }
            out += "\n";
        }
        return out;
    }
};

// Two records show both ends: one with every field filled, one with nearly everything empty or
// zero. The parts that do not parse are counted in the outcome, yet the import still succeeds.
TEST_F(Import, StoresFieldsWithNullsTimeTextsAndSignedWords) {
    TransferBytes b;
    AddMessage(b, "Inbox\\Family", kMay1, "\"Me\" <+100> 1;\"\" <+101> 2;bad entry",
               "\"Ann\" <+123>", "Hello\n", 0x80000001u);
    // The numbers are the low and high words of the modification time, those of the delivery time,
    // the flag and the size. "+999 bare" has no angle brackets, so it does not parse as a sender.
    b.Record("", "Sentedbox", 0, 0, 0xFFFFFFFFu, 0x0u, 0, 0xFFFFFFFFu, "", "+999 bare", "");
    const Outcome o = ImportBytes(b.File(2));
    EXPECT_EQ(o, (Outcome{"Import Succeeded. 1 recipient entry did not parse and was left out "
                          "(the first in No.1). 1 sender line did not parse; its message was "
                          "stored without a sender (the first in No.2).",
                          false}));
    // The low word may have its top bit set and is cast to int32_t below to match what is read
    // back; the high word of a 2009 FILETIME is far under 2^31 and prints the same either way.
    const uint32_t low = test::LowWordOf(kMay1), high = test::HighWordOf(kMay1);
    EXPECT_EQ(Dump("select * from SMSMsg order by MsgID"),
              "1|+123|Ann|Hello\n|IPM.SMStext|Inbox\\Family|2009-05-01 10:30:00|"
              "2009-05-01 10:30:00|" +
                  std::to_string(static_cast<int32_t>(0x80000001u)) + "|" +
                  std::to_string(static_cast<int32_t>(low)) + "|" + std::to_string(high) + "|" +
                  std::to_string(static_cast<int32_t>(low)) + "|" + std::to_string(high) +
                  "|6|\n"
                  // An unmatched sender, zero flag, no class and no text are NULLs; a FILETIME
                  // before 1970 has no time text but keeps its words.
                  "2|NULL|NULL|NULL|NULL|Sentedbox|NULL|NULL|NULL|-1|0|0|0|-1|\n");
    // The empty name of +101 is stored as NULL, and "bad entry" leaves no row.
    EXPECT_EQ(Dump("select * from MsgRec order by MsgRecID"),
              "1|1|+100|Me|1|\n1|2|+101|NULL|2|\n");
}

// What the PC reader leaves out of a record is said, for the messages it adds: a name with a
// ";" as an older writer put it, a bare sender. A stray separator and an empty sender line hold
// nothing to lose.
TEST_F(Import, PiecesLeftOutOfAddedMessagesAreCountedAndSaid) {
    TransferBytes b;
    // The ";" inside the quoted name splits that one recipient into two pieces, neither of which
    // parses. This gives the count of 2, while Bo's entry after it is still read.
    AddMessage(b, "Inbox", kMay1, "\"Smith; John\" <+49> 1;\"Bo\" <+7> 1", "\"A\" <1>", "a");
    AddMessage(b, "Inbox", kMay1 + 1, "\"Bo\" <+7> 1", "+4912345", "b");
    AddMessage(b, "Inbox", kMay1 + 2, "\"Bo\" <+7> 1;", "\"A\" <1>", "c");
    AddMessage(b, "Inbox", kMay1 + 3, "", "", "d");
    const std::string path = WriteFile("old.pvx", b.File(4));
    ImportTally tally;
    EXPECT_EQ(ImportTransferFile(db(), path, {}, &tally).text,
              "Import Succeeded. 2 recipient entries did not parse and were left out (the first "
              "in No.1). 1 sender line did not parse; its message was stored without a sender "
              "(the first in No.2).");
    EXPECT_EQ(tally.unreadRecipients, 2u);
    // The first-unread fields hold record numbers counted from 1, the same numbers the text shows
    // as No.1 and No.2.
    EXPECT_EQ(tally.firstUnreadRecipients, 1u);
    EXPECT_EQ(tally.unreadSenders, 1u);
    EXPECT_EQ(tally.firstUnreadSender, 2u);
    EXPECT_EQ(Dump("select RecName, RecAddress from MsgRec order by MsgRecID"),
              "+7|Bo|\n+7|Bo|\n+7|Bo|\n");
    // Already stored, the messages lose nothing this time: nothing to say.
    EXPECT_EQ(ImportTransferFile(db(), path, {}, &tally).text, "Import Succeeded.");
    // The same tally went into both calls, so zero here also shows that an import does not add to
    // counts left from an earlier one.
    EXPECT_EQ(tally.unreadRecipients + tally.unreadSenders, 0u);
}

// The middle record is the hard one for the duplicate test: in SQL, NULL = NULL is not true, so a
// plain comparison of its empty fields would store it again on each import.
TEST_F(Import, SecondImportAddsNothingAndNullFieldsMatch) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+100> 1", "\"Ann\" <+123>", "one");
    b.Record("IPM.SMStext", "Draft", 0, 0, 0, 0, 0, 0, "", "", "");  // everything NULL
    AddMessage(b, "Inbox", kMay1 + 60, "", "\"\" <+5>", "x", 0);
    const std::string file = b.File(3);
    ASSERT_FALSE(ImportBytes(file).error);
    ASSERT_EQ(Count("select count(*) from SMSMsg"), 3);
    EXPECT_EQ(ImportBytes(file, "again.bak"), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 3);
    EXPECT_EQ(Count("select count(*) from MsgRec"), 1);
}

// The second record differs from the first in modification time, size and recipients and counts as
// the same message; the third differs in its flag, 6 instead of 5, and is stored. The duplicates
// here are within one file.
TEST_F(Import, DuplicateTestIgnoresModificationTimeSizeAndRecipients) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 1, 2, 3, 4, 5, 6, "\"A\" <+1> 1", "\"S\" <+9>", "t");
    b.Record("IPM.SMStext", "Inbox", 7, 8, 3, 4, 5, 99, "\"B\" <+2> 1", "\"S\" <+9>", "t");
    b.Record("IPM.SMStext", "Inbox", 7, 8, 3, 4, 6, 99, "", "\"S\" <+9>", "t");  // other flag
    ASSERT_FALSE(ImportBytes(b.File(3)).error);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 2);
    // The first copy wins: the recipient +2 of the duplicate is not added to the message already
    // stored.
    EXPECT_EQ(Dump("select RecAddress from MsgRec"), "+1|\n");
}

// A file that announces no records is valid, not an error.
TEST_F(Import, EmptyFileSucceedsWithoutChange) {
    EXPECT_EQ(ImportBytes(TransferBytes().File(0)), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
}

// These failures concern the file as a whole, so the texts carry no record number, and no row is
// stored.
TEST_F(Import, FileLevelFailures) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+123>", "one");
    EXPECT_EQ(ImportBytes(b.FileWithBadDigest(1)), (Outcome{"File Validation Failed.", true}));
    const std::string missing = dir.File("missing.pvx");
    EXPECT_EQ(ImportTransferFile(db(), missing),
              (Outcome{"Cannot open file '" + missing + "': No such file or directory.", true}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    EXPECT_EQ(db().transactionDepth, 0);
}

TEST_F(Import, TruncatedRecordFailsAndRollsBack) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "one");
    AddMessage(b, "Inbox", kMay1 + 1, "", "\"Ann\" <+1>", "two");
    // The file announces three records, but this one ends after the first of its time words.
    b.Line("IPM.SMStext").Line("Inbox").U32(1);  // the third record stops inside its times
    EXPECT_EQ(ImportBytes(b.File(3)),
              (Outcome{"No.3 SMS Import Failed., unexpected end of file", true}));
    // The two complete records before the cut are rolled back too.
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    EXPECT_EQ(db().transactionDepth, 0);
}

TEST_F(Import, RecordsBeyondTheSizeLimitsFailLikeCutRecords) {
    // Each case goes one byte past a limit. The empty recipient line of the second case also
    // serves as the sign to make the message text too long instead.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kMaxLineBytes + 1, ';'), "No.2 SMS Import Failed., line longer than 1 MiB"},
        {"", "No.2 SMS Import Failed., text longer than 16 MiB"}};
    for (const auto& [recipientLine, message] : cases) {
        TransferBytes b;
        AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "one");
        AddMessage(b, "Inbox", kMay1 + 1, recipientLine, "\"Ann\" <+1>",
                   recipientLine.empty() ? std::string(kMaxTextBytes + 1, 'x') : "two");
        EXPECT_EQ(ImportBytes(b.File(2)), (Outcome{message, true}));
        EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    }
}

// Another program writing to the database: the import waits for it, and one still writing
// after the busy timeout is reported as a busy database, not as a fault of a record.
TEST_F(Import, WaitsForAnotherWriterAndReportsOneThatStaysBusy) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "one");
    const std::string path = WriteFile("in.pvx", b.File(1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("db.smsdb").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write, and holds it until the
    // COMMIT further down.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // A short timeout makes the import give up after about 50 ms instead of the default wait.
    sqlite3_busy_timeout(db().connection, 50);
    EXPECT_EQ(ImportTransferFile(db(), path),
              (Outcome{"SMS Import Failed., the database is busy: another program is using it; "
                       "try again later",
                       true}));
    EXPECT_EQ(db().transactionDepth, 0);

    // The other writer finishes while the import waits (the default timeout is seconds).
    sqlite3_busy_timeout(db().connection, kBusyTimeoutMs);
    // The import blocks this thread while it waits, so the lock has to be released from another
    // one. The 100 ms let the import start while the lock is still held.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(ImportTransferFile(db(), path), (Outcome{"Import Succeeded.", false}));
    // The thread uses the second connection, so it must have ended before that connection is
    // closed.
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 1);
}

// Ten records, the seventh refused by a trigger on the named table.
struct FailureCase {
    // Becomes the end of the test's name, so it may hold only letters and digits.
    const char* name;
    // SQL run before the import; it raises an error for the address 'bad', which only the seventh
    // record has.
    const char* trigger;
    // The part of the outcome between "No.7 " and the database's own error text, "refused".
    const char* message;
};

// Keeps the helpers of Import and adds the parameter.
class ImportFailure : public Import, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportFailure, SeventhOfTenRollsBackEverything) {
    // Rows from before the import show that the rollback undoes the import alone: both counts must
    // still be 1 at the end.
    Raw("insert into SMSMsg(Subject) values('before')");
    Raw("insert into MsgRec(RecAddress, MsgID) values('+0', 1)");
    Raw(GetParam().trigger);
    TransferBytes b;
    // Record 7 has 'bad' as both sender and recipient, so the trigger alone decides which of the
    // two inserts fails.
    for (int i = 1; i <= 10; ++i)
        AddMessage(b, "Inbox", kMay1 + i, "\"R\" <" + std::string(i == 7 ? "bad" : "+2") + "> 1",
                   "\"S\" <" + std::string(i == 7 ? "bad" : "+1") + ">", "m" + std::to_string(i));
    EXPECT_EQ(ImportBytes(b.File(10)),
              (Outcome{std::string("No.7 ") + GetParam().message + ", refused", true}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 1);
    EXPECT_EQ(Count("select count(*) from MsgRec"), 1);
    EXPECT_EQ(db().transactionDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFailure,
    ::testing::Values(
        FailureCase{"recipient",
                    "create trigger r before insert on MsgRec when new.RecAddress = 'bad' "
                    "begin select raise(abort, 'refused'); end",
                    // string 104 begins with a space: two spaces after the number
                    " An error occurred while importing contacts."},
        FailureCase{"message",
                    "create trigger m before insert on SMSMsg when new.SendAddress = 'bad' "
                    "begin select raise(abort, 'refused'); end",
                    "SMS Import Failed."}),
    [](const auto& instance) { return std::string(instance.param.name); });

// With no transaction of its own the import has nothing to roll back, so rows written before the
// failure remain. Only the recipient of record 7 is refused here.
TEST_F(Import, FailedBeginImportsWithoutTransaction) {
    Raw("create trigger r before insert on MsgRec when new.RecAddress = 'bad' "
        "begin select raise(abort, 'refused'); end");
    Raw("BEGIN");  // an open transaction makes "BEGIN TRANSACTION" fail
    TransferBytes b;
    for (int i = 1; i <= 10; ++i)
        AddMessage(b, "Inbox", kMay1 + i, "\"R\" <" + std::string(i == 7 ? "bad" : "+2") + "> 1",
                   "\"S\" <+1>", "m" + std::to_string(i));
    EXPECT_EQ(ImportBytes(b.File(10)).text,
              "No.7  An error occurred while importing contacts., refused");
    // Rows before the failure stay, and the seventh message too: nothing rolled them back.
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 7);
    // One recipient for each of the first six messages; the seventh message was inserted before
    // its recipient was refused.
    EXPECT_EQ(Count("select count(*) from MsgRec"), 6);
    Raw("COMMIT");
}

TEST_F(Import, KeysFollowTheHighestEverUsed) {
    // Uses up key 1 and empties the table; the import must still go on with 2, and its recipient
    // row must refer to that key.
    Raw("insert into SMSMsg(Subject) values('x'); delete from SMSMsg");
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"R\" <+2> 1", "\"S\" <+1>", "m");
    ASSERT_FALSE(ImportBytes(b.File(1)).error);
    EXPECT_EQ(Count("select MsgID from SMSMsg"), 2);
    EXPECT_EQ(Count("select MsgID from MsgRec"), 2);
}

// The index builds after a large import's rows sort in a small page cache; the connection gets
// its own back, and the sorts' outcome and error text pass through.
TEST_F(Import, SortsRunInASmallCacheThatIsGivenBack) {
    // A negative cache_size is in KiB, so this sets 12 MiB, and the -4096 expected during the
    // sorts is 4 MiB.
    Raw("PRAGMA cache_size = -12288");
    int32_t during = 0;
    EXPECT_FALSE(WithSmallSortRuns(db(), [&] {
        EXPECT_EQ(SqliteQueryInt(db(), "PRAGMA cache_size", during), 0);
        // Set before the cache size is given back, so the test also fails if restoring it
        // overwrites the error text.
        db().lastError = "no such index";
        return false;
    }));
    EXPECT_EQ(during, -4096);
    EXPECT_EQ(Count("PRAGMA cache_size"), -12288);
    EXPECT_EQ(db().lastError, "no such index");
}

}  // namespace
}  // namespace parvox
