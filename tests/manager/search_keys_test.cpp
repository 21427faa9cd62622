// Message keys use all 64 bits: once another program has written a key at or beyond 2^32 (even a
// row deleted again), every later message is keyed after it, and each of them must still show on
// its pages with its recipients, be found, edited and deleted; the index gives such keys slots.
#include "manager/database/drift.h"
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/side_check.h"
#include "tests/manager/search_fixture.h"

#include <limits>

namespace parvox {
namespace {

using test::Keys;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

class WideKeys : public test::SearchDbTest {
protected:
    // Another program's row at `key`, deleted again: the keys after it follow on from it.
    void OtherProgramsRowAt(int64_t key) {
        CSqliteDb other;
        OpenDatabase(other, dir.File("db.smsdb"));
        ASSERT_EQ(SqliteExec(other, "insert into SMSMsg(MsgID, Subject, Folder) values(?, 'x', "
                                    "'Inbox')",
                             {CSqliteParam::Int64(key)}),
                  1)
            << other.lastError;
        ASSERT_EQ(SqliteExec(other, "delete from SMSMsg where MsgID = ?", {CSqliteParam::Int64(key)}),
                  1);
    }
    // Three messages with Ann, imported.
    void ImportThree() {
        test::TransferBytes b;
        test::AddMessage(b, "Inbox", kMay1, "\"Me\" <+999> 1", "\"Ann\" <+111>", "first hello");
        test::AddMessage(b, "Sentedbox", kMay1 + 60, "\"Ann\" <+111> 1", "\"Me\" <+999>",
                         "second hello");
        test::AddMessage(b, "Inbox", kMay1 + 120, "\"Me\" <+999> 1", "\"Ann\" <+111>",
                         "third hello");
        ASSERT_FALSE(ImportTransferFile(db(), WriteFile("in.pvx", b.File(3))).error);
    }
    // The keys and recipients texts of page 1 of a selection.
    std::vector<std::pair<int64_t, std::string>> Page(const PaneSelection& sel) {
        PageState state;
        EXPECT_FALSE(ShowFirstPage(db(), sel, state));
        const PageLoad load = LoadPage(db(), sel, state);
        EXPECT_FALSE(load.failure);
        std::vector<std::pair<int64_t, std::string>> rows;
        for (const PageMessage& m : load.messages) rows.emplace_back(m.rec.MsgID, m.texts.recipients);
        return rows;
    }
};

TEST_F(WideKeys, MessagesAfterAKeyBeyond32BitsShowAreFoundEditedAndDeleted) {
    const int64_t wide[] = {int64_t{1} << 32, (int64_t{1} << 40) + 7,
                            std::numeric_limits<int64_t>::max() - 100};
    for (const int64_t far : wide) {
        SCOPED_TRACE(far);
        Raw("delete from MsgRec");
        Raw("delete from SMSMsg");
        OtherProgramsRowAt(far);
        ImportThree();
        const int64_t a = far + 1, b = far + 2, c = far + 3;
        EXPECT_EQ(Count("select count(*) from SMSMsg where MsgID > " + std::to_string(far)), 3);

        const PaneSelection inbox(ViewMode::Folder, "", "Inbox%");
        EXPECT_EQ(Page(inbox), (std::vector<std::pair<int64_t, std::string>>{
                                   {a, "\"Me\"<+999>"}, {c, "\"Me\"<+999>"}}));
        const PaneSelection ann(ViewMode::Contact, "+111", "");
        EXPECT_EQ(Page(ann), (std::vector<std::pair<int64_t, std::string>>{
                                 {a, "\"Me\"<+999>"}, {b, "\"Ann\"<+111>"}, {c, "\"Me\"<+999>"}}));
        EXPECT_EQ(std::get<Keys>(Find("hello")), (Keys{c, b, a}));
        EXPECT_EQ(std::get<Keys>(Find("ann second")), Keys{b});

        bool found = false;
        EXPECT_FALSE(SaveEditedText(db(), b, "changed words", &found));
        EXPECT_TRUE(found);
        EXPECT_EQ(std::get<Keys>(Find("changed")), Keys{b});
        EXPECT_EQ(std::get<Keys>(Find("second")), Keys{});

        std::vector<int64_t> missing;
        EXPECT_TRUE(DeleteMessages(db(), {c}, &missing).empty());
        EXPECT_TRUE(missing.empty());
        EXPECT_EQ(Page(inbox), (std::vector<std::pair<int64_t, std::string>>{{a, "\"Me\"<+999>"}}));
        EXPECT_EQ(std::get<Keys>(Find("hello")), (Keys{a}));
        ExpectIndexExact();
    }
}

// Keys outside the index's direct keys (negative ones, those of 2^31 and beyond) are entered
// through slots by every writer: the triggers, a changed key, the import, Delete All's rebuild.
TEST_F(WideKeys, EveryWriterGivesSlotsAndTakesThemBack) {
    Raw("insert into SMSMsg(MsgID, Subject, Folder, DTime) values(-3, 'negative note', 'Inbox', "
        "'2009-01-01 00:00:00')");
    Raw("insert into SMSMsg(MsgID, Subject, Folder, DTime) values(2147483648, 'just beyond', "
        "'Inbox', '2009-02-01 00:00:00')");
    Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values('+5', 'Bo', 1, -3)");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("bo negative")), Keys{-3});
    EXPECT_EQ(std::get<Keys>(Find("beyond")), Keys{2147483648});
    // A key changed to another wide one, and back into the direct keys.
    Raw("update SMSMsg set MsgID = 9000000000000 where MsgID = 2147483648");
    Raw("update SMSMsg set MsgID = 12 where MsgID = -3");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("beyond")), Keys{9000000000000});
    EXPECT_EQ(std::get<Keys>(Find("negative")), Keys{12});
    EXPECT_EQ(std::get<Keys>(Find("bo")), Keys{});  // the recipient row kept its old key
    // The import's catch-up gives the keys after a wide one their slots.
    ImportThree();
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("hello")).size(), 3u);
    EXPECT_EQ(std::get<Keys>(Find("hello")).front(), 9000000000003);
    // Delete All empties the slots with the index; a later wide key gets one again.
    Raw("insert into SMSMsg(MsgID, Subject, Folder) values(9100000000000, 'late', 'Inbox')");
    EXPECT_EQ(Count("select count(*) from pvx_search_slot"), 5);
    EXPECT_TRUE(DeleteAllMessages(db()).empty());
    ExpectIndexExact();
    EXPECT_EQ(Count("select count(*) from pvx_search_slot"), 0);
    Raw("insert into SMSMsg(MsgID, Subject, Folder) values(9200000000000, 'later', 'Inbox')");
    ExpectIndexExact();
    EXPECT_EQ(std::get<Keys>(Find("later")), Keys{9200000000000});
}

// A fresh build gives slots anew: the consistency check reads an entry under a slot as its
// message's, so slots handed out in another order are no difference, and the messages that
// have slots are no unindexed ones.
TEST_F(WideKeys, TheConsistencyCheckReadsSlotsAsTheirMessages) {
    for (const char* subject : {"first wide", "second wide", "third wide"})
        Raw(std::string("insert into SMSMsg(MsgID, Subject, Folder, DTime) values((select "
                        "coalesce(max(MsgID), 5000000000) + 1 from SMSMsg), '") +
            subject + "', 'Inbox', '2009-02-01 00:00:00')");
    Raw("delete from SMSMsg where Subject = 'first wide'");
    ASSERT_TRUE(ApplySearchChanges(db()));
    EXPECT_EQ(Count("select min(Slot) from pvx_search_slot"), 2);  // a build would start at 1
    const auto drift = FindDrift(db());
    ASSERT_TRUE(drift);
    EXPECT_FALSE(drift->Any());
    const SideCheckResult checked = CheckSideTables(db(), false);
    EXPECT_FALSE(checked.failure);
    EXPECT_TRUE(checked.differences.empty()) << ::testing::PrintToString(DifferenceLines(checked));
}

}  // namespace
}  // namespace parvox
