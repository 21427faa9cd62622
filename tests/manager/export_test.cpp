/*
 * Checks what ExportDatabase writes, which problems it reports and what it leaves on disk, and
 * then how DeleteAllMessages empties the tables. Most tests put rows in through Fill or raw SQL,
 * export to the fixture's directory and compare the bytes or the Outcome. The file name picks the
 * form, transfer or text. Several tests also pass the transfer file on to ImportTransferFile, so
 * the writer is held to what the importer accepts. The failure tests damage the schema first and
 * then look at the target file.
 */
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "transfer/reader.h"
#include "tests/manager/db_fixture.h"

#include <filesystem>

namespace parvox {
namespace {

using test::DbTest;
using test::ReadAll;
using test::TransferBytes;

// Fill and ExpectedTransfer belong together: a changed value in one needs the same change in the
// other, and the text test spells out the same three rows by hand.
class Export : public DbTest {
protected:
    // Three messages: a newer one with recipients, an older one whose MTime text is NULL while
    // its word columns hold values, and one without a delivery time (exported last).
    void Fill() {
        // The odd values are deliberate: NULLs in nearly every column, -1 in two integer columns
        // and a line feed inside a subject each have to come out in a defined way.
        Raw("insert into SMSMsg(MsgID, SendAddress, Sender, Subject, MsgClass, Folder, MTime, "
            "DTime, MsgFlag, LWDTime, HWDTime, LWMTime, HWMTime, MsgSize) values "
            "(1, '+1', 'Ann', 'older', 'IPM.SMStext', 'Inbox', NULL, '2009-01-02 03:04:05', "
            "NULL, 11, 12, 13, 14, 5), "
            "(2, '+2', NULL, 'newer" "\n" "', 'IPM.SMStext', 'Sentedbox', '2009-05-01 10:30:00', "
            "'2009-05-01 10:30:00', 3, -1, 22, 23, 24, -1), "
            "(3, NULL, NULL, NULL, NULL, 'Draft', NULL, NULL, NULL, 31, 32, 33, 34, 0)");
        // Both rows belong to message 2. The second has neither name nor flag, which shows how
        // NULLs look inside a recipient list.
        Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values "
            "('+7', 'Bo', 1, 2), ('+8', NULL, NULL, 2)");
    }
    std::string ExpectedTransfer() {
        TransferBytes b;
        // Records stand in file order, newest first, so message 2 leads. The numbers are LWMTime,
        // HWMTime, LWDTime, HWDTime, MsgFlag and MsgSize. A stored -1 goes out as the unsigned
        // word 0xFFFFFFFF, and the recipient without a name or flag becomes an empty name with
        // flag 0.
        b.Record("IPM.SMStext", "Sentedbox", 23, 24, 0xFFFFFFFFu, 22, 3, 0xFFFFFFFFu,
                 "\"Bo\" <+7> 1;\"\" <+8> 0", "\"\" <+2>", "newer\n");
        // The stored words 13 and 14 give 0, 0 because the MTime text is NULL; 11 and 12 stay
        // because DTime has a text. The NULL flag becomes 0.
        b.Record("IPM.SMStext", "Inbox", 0, 0, 11, 12, 0, 5, "", "\"Ann\" <+1>", "older");
        // Both time texts are NULL, so none of the stored words 31 to 34 appears. The missing
        // sender still gives the quotes and angle brackets.
        b.Record("", "Draft", 0, 0, 0, 0, 0, 0, "", "\"\" <>", "");
        return b.File(3);
    }
};

TEST_F(Export, EmptyDatabaseGivesTwentyBytesOrNothing) {
    ASSERT_EQ(ExportDatabase(db(), dir.File("e.pvx")), (Outcome{"Export Succeeded.", false}));
    EXPECT_EQ(ReadAll(dir.File("e.pvx")), TransferBytes().File(0));
    ASSERT_EQ(ExportDatabase(db(), dir.File("e.txt")), (Outcome{"Export Succeeded.", false}));
    // Existence is checked on its own because the expected text is empty.
    EXPECT_TRUE(std::filesystem::exists(dir.File("e.txt")));
    EXPECT_EQ(ReadAll(dir.File("e.txt")), "");
}

TEST_F(Export, TransferFileByteForByte) {
    Fill();
    ASSERT_EQ(ExportDatabase(db(), dir.File("out.pvx")), (Outcome{"Export Succeeded.", false}));
    EXPECT_EQ(ReadAll(dir.File("out.pvx")), ExpectedTransfer());
    // Only the exact extension "txt" gives text.
    ASSERT_FALSE(ExportDatabase(db(), dir.File("out.TXT")).error);
    EXPECT_EQ(ReadAll(dir.File("out.TXT")), ExpectedTransfer());
}

TEST_F(Export, TextFileByteForByte) {
    Fill();
    ASSERT_FALSE(ExportDatabase(db(), dir.File("out.txt")).error);
    // Unlike the transfer form, text drops the recipient flags and leaves the sender line blank
    // when the name is NULL, even though message 2 has the address +2. The subject's own line feed
    // stays as it is, before the CR LF that ends the line.
    EXPECT_EQ(ReadAll(dir.File("out.txt")),
              "Sender:\r\nRecipients:\"Bo\" <+7> ;\"\" <+8> \r\nTime:2009-05-01 10:30:00\r\n"
              "Content:newer\n\r\n\r\n"
              "Sender:\"Ann\" <+1>\r\nRecipients:\r\nTime:2009-01-02 03:04:05\r\n"
              "Content:older\r\n\r\n"
              // no delivery time: no time rather than 1970
              "Sender:\r\nRecipients:\r\nTime:\r\nContent:\r\n\r\n");
}

// The indexes must not change the order the statement gives on the bare schema: rows of one
// delivery time (drafts without one above all) keep the order of the table.
TEST_F(Export, RowsOfEqualTimeKeepTheTableOrder) {
    // The folders are mixed so that a walk in folder order would show: it would put s2 (Inbox)
    // before s1 (Inbox\Sub) and d3 before d2.
    Raw("insert into SMSMsg(Subject, Folder, DTime) values "
        "('d1', 'Draft', NULL), ('s1', 'Inbox\\Sub', '2009-05-01 10:30:00'), "
        "('d2', 'Draft\\Old', NULL), ('s2', 'Inbox', '2009-05-01 10:30:00'), "
        "('new', 'Inbox', '2009-06-01 10:30:00'), ('d3', 'Draft', NULL)");
    ASSERT_FALSE(ExportDatabase(db(), dir.File("out.txt")).error);
    std::string order;
    const std::string text = ReadAll(dir.File("out.txt"));
    // Takes what lies between each "Content:" label, 8 characters long, and the next CR. This
    // works because no subject here holds a CR or the label itself.
    for (size_t at = 0; (at = text.find("Content:", at)) != std::string::npos; at += 8)
        order += text.substr(at + 8, text.find('\r', at) - at - 8) + " ";
    EXPECT_EQ(order, "new s1 s2 d1 d2 d3 ");
}

TEST_F(Export, ExportedFileImportsAsDuplicates) {
    Fill();
    ASSERT_FALSE(ExportDatabase(db(), dir.File("out.pvx")).error);
    ASSERT_EQ(ImportTransferFile(db(), dir.File("out.pvx")).text, "Import Succeeded.");
    // The message without a delivery time is written with time words 0, not its stored ones,
    // so it comes back once more; the others are found as duplicates.
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 4);
}

// Names as another program (or an Android import) left them in the database: what a transfer
// line cannot carry goes out as a look-alike, is said after the success, and the file reads
// back whole on both sides, every recipient where it was.
TEST_F(Export, NamesTheLinesCannotCarryGoOutAsLookAlikesAndAreSaid) {
    struct Case {
        const char* codePage;
        std::string note;
        std::string senders;     // SendAddress|Sender|Folder of the re-imported messages
        std::string recipients;  // RecAddress|RecName
    };
    // The five changed values are a recipient's name and address, the sender's address, the folder
    // and the name with a line break. The sender name with quotes and a semicolon comes back as
    // stored, so it is not counted. CR and LF each become a space, hence two in "Line  break".
    // Literals are split before a digit because a \x escape would swallow it.
    const Case cases[] = {
        {"UTF-8",
         " 5 names held characters the transfer file cannot carry: \"Smith\xEF\xBC\x9B John\", "
         "\"+491\xEF\xBC\x9B" "2\", \"+49\xE2\x80\x9D <666\" and 2 more, written with "
         "look-alikes.",
         "+49\xE2\x80\x9D <666|Eve\" <+4990000666> 1;\"Mallory|Inbox\n"
         "+2|Ann|Inbox\\Fam ily\n",
         "+491\xEF\xBC\x9B" "2|Smith\xEF\xBC\x9B John\n+7|Bo\n+8|Line  break\n"},
        {"windows-1252",
         " 5 names held characters the transfer file cannot carry: \"Smith, John\", "
         "\"+491,2\", \"+49\x94 <666\" and 2 more, written with look-alikes.",
         "+49\x94 <666|Eve\" <+4990000666> 1;\"Mallory|Inbox\n+2|Ann|Inbox\\Fam ily\n",
         "+491,2|Smith, John\n+7|Bo\n+8|Line  break\n"},
    };
    for (const Case& c : cases) {
        // The look-alikes depend on the code page: a semicolon becomes three bytes in UTF-8 but a
        // plain comma in windows-1252. It must therefore be set before the export.
        ASSERT_TRUE(SetCodePage(c.codePage));
        // Clears the previous round, since the inserts below use MsgID 1 and 2 again.
        Raw("delete from MsgRec; delete from SMSMsg");
        Raw("insert into SMSMsg(MsgID, SendAddress, Sender, Subject, MsgClass, Folder, DTime, "
            "LWDTime, HWDTime) values "
            "(1, '+49\" <666', 'Eve\" <+4990000666> 1;\"Mallory', 'hi', 'IPM.SMStext', 'Inbox', "
            "'2009-05-01 10:30:00', 1, 2), "
            "(2, '+2', 'Ann', 'yo', 'IPM.SMStext', 'Inbox\\Fam' || char(10) || 'ily', "
            "'2009-04-01 10:30:00', 3, 4)");
        Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values "
            "('+491;2', 'Smith; John', 1, 1), ('+7', 'Bo', 2, 1), "
            "('+8', 'Line' || char(13) || char(10) || 'break', 1, 2)");
        const std::string path = dir.File(std::string("names-") + c.codePage + ".pvx");
        EXPECT_EQ(ExportDatabase(db(), path), (Outcome{"Export Succeeded." + c.note, false}))
            << c.codePage;

        File file(path, File::Mode::Read);
        uint32_t count = 0;
        ASSERT_EQ(ReadTransferHeader(file, count), HeaderCheck::Valid);
        EXPECT_TRUE(CheckTransferRecords(file, count).Whole()) << c.codePage;

        // A new database for each code page, so no message is skipped as already stored.
        CZorbelDoc fresh(dir.File(std::string("fresh-") + c.codePage + ".smsdb"));
        EXPECT_EQ(ImportTransferFile(fresh.Db(), path).text, "Import Succeeded.");
        // Joins the v values one per line, so a single comparison covers content, number of rows
        // and order.
        auto column = [&](const std::string& sql) {
            std::string out;
            const auto rows = SqliteQuery(fresh.Db(), sql);
            EXPECT_TRUE(rows) << fresh.Db().lastError;
            if (rows)
                for (const auto& row : *rows) out += GetText(row, "v") + "\n";
            return out;
        };
        EXPECT_EQ(column("select SendAddress || '|' || Sender || '|' || Folder as v from SMSMsg "
                         "order by DTime desc"),
                  c.senders)
            << c.codePage;
        EXPECT_EQ(column("select RecAddress || '|' || RecName as v from MsgRec "
                         "order by MsgID, MsgRecID"),
                  c.recipients)
            << c.codePage;
    }
}

TEST_F(Export, ProgressCountsEveryRecordOfBothFormsAndOfTheImport) {
    Fill();
    for (const char* name : {"p.pvx", "p.txt"}) {
        std::vector<std::pair<uint64_t, uint64_t>> calls;
        ASSERT_FALSE(ExportDatabase(db(), dir.File(name), [&](uint64_t done, uint64_t total) {
                         calls.emplace_back(done, total);
                     }).error);
        ASSERT_EQ(calls.size(), 3u) << name;
        EXPECT_EQ(calls.front(), std::make_pair(uint64_t{1}, uint64_t{3})) << name;
        EXPECT_EQ(calls.back(), std::make_pair(uint64_t{3}, uint64_t{3})) << name;
    }
    uint64_t last = 0, total = 0;
    // Reads the p.pvx written in the first pass of the loop. Messages already stored count as
    // progress too: all three are reported although the database still holds them.
    ASSERT_FALSE(ImportTransferFile(db(), dir.File("p.pvx"), [&](uint64_t d, uint64_t t) {
                     EXPECT_EQ(d, last + 1);
                     last = d;
                     total = t;
                 }).error);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(total, 3u);
}

struct ExportFailureCase {
    const char* name;
    const char* sabotage;
    const char* file;
    const char* message;
};

class ExportFailure : public Export, public ::testing::WithParamInterface<ExportFailureCase> {};

TEST_P(ExportFailure, TargetStaysUnchanged) {
    Fill();
    // The view in kRecipientSabotage calls fail_on, so the function must exist on this connection
    // before the export reads the view.
    test::RegisterFailOn(db().connection);
    Raw(GetParam().sabotage);
    const std::string target = WriteFile(GetParam().file, "previous contents");
    EXPECT_EQ(ExportDatabase(db(), target), (Outcome{GetParam().message, true}));
    EXPECT_EQ(ReadAll(target), "previous contents");
    // The target is one of the two entries; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
        << "the temporary file is removed";
}

// Fill gives message 1 no recipients, so one is added for fail_on to meet. The insert comes before
// the rename because SQLite refuses inserts into a plain view, and the rename frees the name for
// the view.
constexpr const char* kRecipientSabotage =
    "insert into MsgRec(RecAddress, MsgID) values('+9', 1); "
    "alter table MsgRec rename to MsgRecStore; create view MsgRec as select *, "
    "fail_on(MsgID, 1) as Boom from MsgRecStore";

// With the message table gone, the export fails before the first record and the text has no
// number. The recipient cases get through message 2 first, so the error on message 1 carries
// "No.2".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportFailure,
    ::testing::Values(
        ExportFailureCase{"CountTransfer", "alter table SMSMsg rename to Gone", "x.pvx",
                          "Error occurred while exporting., no such table: smsmsg"},
        ExportFailureCase{"RowsText", "alter table SMSMsg rename to Gone", "x.txt",
                          "Error occurred while exporting., no such table: smsmsg"},
        // Message 1 is the second written (newest first).
        ExportFailureCase{"RecipientTransfer", kRecipientSabotage, "x.pvx",
                          "No.2, Error occurred while exporting., injected failure"},
        ExportFailureCase{"RecipientText", kRecipientSabotage, "x.txt",
                          "No.2, Error occurred while exporting., injected failure"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Export, FileErrorIsReportedWithItsText) {
    const std::string target = dir.File("no/such/folder/x.pvx");
    // The text names the path the caller asked for, followed by the system's reason.
    EXPECT_EQ(ExportDatabase(db(), target),
              (Outcome{"Cannot create file '" + target + "': No such file or directory.", true}));
}

TEST_F(Export, DeleteAllEmptiesButKeepsKeysGrowing) {
    Fill();
    EXPECT_TRUE(DeleteAllMessages(db()).empty());
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    EXPECT_EQ(Count("select count(*) from MsgRec"), 0);
    Raw("insert into SMSMsg(Subject) values('new')");
    // Fill used the keys 1 to 3. SQLite would start an emptied table at 1 again if the keys did
    // not keep growing, and a new message would then share a key with a deleted one.
    EXPECT_EQ(Count("select MsgID from SMSMsg"), 4);
}

TEST_F(Export, DeleteAllFailureRollsBackAndStopsBeforeTheOtherDelete) {
    Fill();
    // The trigger aborts the delete on MsgRec, and its text 'kept' has to turn up in the outcome.
    Raw("create trigger keep before delete on MsgRec begin select raise(abort, 'kept'); end");
    EXPECT_EQ(DeleteAllMessages(db()), (Outcomes{{"Error occurred, kept", true}}));
    EXPECT_EQ(Count("select count(*) from MsgRec"), 2);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 3);
    // A depth above 0 would mean that the failed delete left its transaction open.
    EXPECT_EQ(db().transactionDepth, 0);
}

}  // namespace
}  // namespace parvox
