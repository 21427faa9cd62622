// A zero byte inside a text is one byte like any other: every field of an imported record is
// stored with all its bytes, tells messages apart in the duplicate test by all of them, and goes
// out again whole in an export.
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "tests/manager/db_fixture.h"

namespace parvox {
namespace {

using test::DbTest;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// "ab", a zero byte and 20 more bytes: what a cut at the zero would lose is easy to see.
std::string WithZero(const std::string& before) {
    return before + std::string(1, '\0') + "twenty bytes after 0";
}

class TextBytes : public DbTest {
protected:
    Outcome ImportBytes(const std::string& bytes, const std::string& name = "in.pvx") {
        return ImportTransferFile(db(), WriteFile(name, bytes));
    }
    // The stored value of one column of one message (or of its first recipient) as bytes.
    std::string Stored(const std::string& table, const std::string& column, int32_t msgId) {
        const auto rows = SqliteQuery(db(), "select " + column + " from " + table +
                                                " where MsgID = ? order by rowid limit 1",
                                      {CSqliteParam::Int(msgId)});
        EXPECT_TRUE(rows && rows->size() == 1) << db().lastError;
        return rows && rows->size() == 1 ? GetText(rows->front(), column) : std::string("?");
    }
    // The length SQLite itself holds for the column, independent of how the layer reads it.
    int32_t StoredBytes(const std::string& table, const std::string& column, int32_t msgId) {
        return Count("select length(cast(" + column + " as blob)) from " + table +
                     " where MsgID = " + std::to_string(msgId) + " order by rowid limit 1");
    }
};

TEST_F(TextBytes, EveryFieldOfAnImportKeepsTheBytesAfterAZero) {
    struct Case {
        const char* table;
        const char* column;
        std::string value;  // what the column must hold
        std::string msgClass, folder, recipients, sender, text;
    };
    const std::string zero = WithZero("ab");
    const Case cases[] = {
        {"SMSMsg", "Subject", zero, "IPM.SMStext", "Inbox", "", "\"A\" <+1>", zero},
        {"SMSMsg", "Sender", zero, "IPM.SMStext", "Inbox", "", "\"" + zero + "\" <+2>", "t"},
        {"SMSMsg", "SendAddress", zero, "IPM.SMStext", "Inbox", "", "\"C\" <" + zero + ">", "t"},
        {"SMSMsg", "Folder", "Inbox\\" + zero, "IPM.SMStext", "Inbox\\" + zero, "", "\"D\" <+4>",
         "t"},
        {"SMSMsg", "MsgClass", zero, zero, "Inbox", "", "\"E\" <+5>", "t"},
        {"MsgRec", "RecName", zero, "IPM.SMStext", "Sentedbox", "\"" + zero + "\" <+6> 1",
         "\"F\" <+60>", "t"},
        {"MsgRec", "RecAddress", zero, "IPM.SMStext", "Sentedbox", "\"G\" <" + zero + "> 1",
         "\"G\" <+70>", "t"},
    };
    TransferBytes b;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int64_t when = kMay1 + static_cast<int64_t>(i) * 60;
        b.Record(c.msgClass, c.folder, test::LowWordOf(when), test::HighWordOf(when),
                 test::LowWordOf(when), test::HighWordOf(when), 1, 9, c.recipients, c.sender,
                 c.text);
    }
    const std::string file = b.File(static_cast<uint32_t>(std::size(cases)));
    ASSERT_EQ(ImportBytes(file), (Outcome{"Import Succeeded.", false}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const int32_t msgId = static_cast<int32_t>(i + 1);
        EXPECT_EQ(StoredBytes(c.table, c.column, msgId), static_cast<int32_t>(c.value.size()));
        EXPECT_EQ(Stored(c.table, c.column, msgId), c.value);
    }
    // The same file again: every record is found stored, by all its bytes.
    ASSERT_EQ(ImportBytes(file, "again.pvx"), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), static_cast<int32_t>(std::size(cases)));
    EXPECT_EQ(Count("select count(*) from MsgRec"), 2);
}

TEST_F(TextBytes, TextsThatDifferOnlyAfterAZeroAreTwoMessages) {
    TransferBytes b;
    for (const char* tail : {"one", "two"})
        b.Record("IPM.SMStext", "Inbox", 0, 0, test::LowWordOf(kMay1), test::HighWordOf(kMay1),
                 1, 9, "", "\"A\" <+1>", WithZero("ab") + tail);
    const std::string file = b.File(2);
    ASSERT_EQ(ImportBytes(file), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 2);
    ASSERT_EQ(ImportBytes(file, "again.pvx"), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 2);
    // Into a database that holds messages, where the test is the database's query, not the
    // import's own memory of what it added.
    TransferBytes third;
    third.Record("IPM.SMStext", "Inbox", 0, 0, test::LowWordOf(kMay1), test::HighWordOf(kMay1),
                 1, 9, "", "\"A\" <+1>", WithZero("ab") + "three");
    ASSERT_EQ(ImportBytes(third.File(1), "third.pvx"), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 3);
}

TEST_F(TextBytes, AnExportWritesTheWholeTextAndImportsAsTheSameMessage) {
    TransferBytes b;
    const std::string text = WithZero("ab");
    b.Record("IPM.SMStext", "Inbox", 0, 0, test::LowWordOf(kMay1), test::HighWordOf(kMay1), 1, 9,
             "", "\"A\" <+1>", text);
    ASSERT_FALSE(ImportBytes(b.File(1)).error);
    const std::string exported = dir.File("out.pvx");
    ASSERT_EQ(ExportDatabase(db(), exported), (Outcome{"Export Succeeded.", false}));
    // The text field as a test's own writer lays it out: its length, then every byte.
    const std::string field = TransferBytes().Text(text).Body();
    EXPECT_NE(test::ReadAll(exported).find(field), std::string::npos);
    ASSERT_EQ(ImportTransferFile(db(), exported), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 1);
}

// The layer itself: a text parameter is bound with its length, and a row gives back its bytes.
TEST_F(TextBytes, TheLayerBindsAndReadsTextsWithTheirLength) {
    const std::string value = WithZero("ab");
    ASSERT_EQ(SqliteExec(db(), "create table t(x text)"), 1) << db().lastError;
    ASSERT_EQ(SqliteExec(db(), "insert into t values(?)", {CSqliteParam::Text(value)}), 1);
    EXPECT_EQ(Count("select length(cast(x as blob)) from t"), static_cast<int32_t>(value.size()));
    const auto rows = SqliteQuery(db(), "select x from t where x = ?", {CSqliteParam::Text(value)});
    ASSERT_TRUE(rows && rows->size() == 1) << db().lastError;
    EXPECT_EQ(GetText(rows->front(), "x"), value);
    // The part before the zero is another text.
    int32_t found = 0;
    const std::string before = "ab";
    EXPECT_EQ(SqliteQueryInt(db(), "select count(*) from t where x = ?", found,
                             {CSqliteParam::Text(before)}),
              0);
    EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace parvox
