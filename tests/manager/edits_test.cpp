#include "manager/database/edits.h"
#include "tests/manager/db_fixture.h"

namespace parvox {
namespace {

using test::DbTest;

class Edits : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // +1 is the contact. 1: from +1 (Inbox); 2: to +1 (Sent Items, with a second
        // recipient); 3: to +1 in Drafts; 4: to +1 in Deleted Items; 5: to someone else.
        Raw("insert into SMSMsg(MsgID, SendAddress, Sender, Subject, Folder) values "
            "(1, '+1', 'Ann', 'a', 'Inbox'), (2, '+900', 'Me', 'b', 'Sentedbox'), "
            "(3, '+900', 'Me', 'c', 'Draft'), (4, '+900', 'Me', 'd', 'Wastebox'), "
            "(5, '+900', 'Me', 'e', 'Sentedbox')");
        Raw("insert into MsgRec(RecAddress, RecName, MsgID) values "
            "('+900', 'Me', 1), ('+1', 'Ann', 2), ('+2', 'Bo', 2), ('+1', 'Ann', 3), "
            "('+1', 'Ann', 4), ('+2', 'Bo', 5)");
    }
    std::string Ids(const std::string& sql) {
        const auto rows = SqliteQuery(db(), sql);
        EXPECT_TRUE(rows);
        std::string out;
        for (const auto& r : *rows) out += std::to_string(GetInt(r, "MsgID")) + " ";
        return out;
    }
};

TEST_F(Edits, DeletingAContactDeletesExactlyItsMessagesAndTheirRecipients) {
    EXPECT_TRUE(DeleteContactMessages(db(), "+1").empty());
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "3 4 5 ");
    // Recipient rows of the messages that stay are kept, none points to a deleted message.
    EXPECT_EQ(Ids("select MsgID from MsgRec order by MsgRecID"), "3 4 5 ");
    EXPECT_EQ(db().transactionDepth, 0);
}

TEST_F(Edits, ContactDeletionFailureRollsBackAndGoesOn) {
    Raw("create trigger keep before delete on MsgRec begin select raise(abort, 'kept'); end");
    EXPECT_EQ(DeleteContactMessages(db(), "+1"),
              (Outcomes{{"Error occurred, kept", true}, {"Error occurred, kept", true}}));
    // The first failure rolled back the group (message 1 is back); the rest ran on its own.
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 3 4 5 ");
    EXPECT_EQ(db().transactionDepth, 0);
}

TEST_F(Edits, DeletingMessagesById) {
    EXPECT_TRUE(DeleteMessages(db(), {2, 5, 77}).empty());
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 3 4 ");
    EXPECT_EQ(Ids("select MsgID from MsgRec order by MsgRecID"), "1 3 4 ");
}

// The engine tells which ids named no message; the others are deleted or edited as before.
TEST_F(Edits, IdsThatNameNoMessageAreReported) {
    std::vector<int32_t> notFound;
    EXPECT_TRUE(DeleteMessages(db(), {77, 2, 0, 5, -3}, &notFound).empty());
    EXPECT_EQ(notFound, (std::vector<int32_t>{77, 0, -3}));
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 3 4 ");
    notFound.clear();
    EXPECT_TRUE(DeleteMessages(db(), {2}, &notFound).empty());  // deleted already
    EXPECT_EQ(notFound, std::vector<int32_t>{2});

    bool found = true;
    EXPECT_FALSE(SaveMessageText(db(), 99, "x", &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(SaveMessageText(db(), 1, "same", &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(SaveMessageText(db(), 1, "same", &found));  // an unchanged text still matches
    EXPECT_TRUE(found);

    // A failed statement is its own report, not a missing id.
    Raw("create trigger keep before delete on SMSMsg begin select raise(abort, 'kept'); end");
    notFound.clear();
    EXPECT_EQ(DeleteMessages(db(), {3}, &notFound).size(), 1u);
    EXPECT_TRUE(notFound.empty());
}

TEST_F(Edits, SavingAText) {
    EXPECT_FALSE(SaveMessageText(db(), 1, "new\r\ntext"));
    EXPECT_FALSE(SaveMessageText(db(), 2, ""));
    const auto rows = SqliteQuery(db(), "select Subject, Folder from SMSMsg where MsgID <= 2 "
                                        "order by MsgID");
    ASSERT_TRUE(rows && rows->size() == 2);
    EXPECT_EQ(GetText((*rows)[0], "Subject"), "new\r\ntext");
    EXPECT_FALSE(IsNull((*rows)[1], "Subject")) << "an emptied text is stored as empty text";
    EXPECT_EQ(GetText((*rows)[1], "Folder"), "Sentedbox");
    Raw("create trigger ro before update on SMSMsg begin select raise(abort, 'read only'); end");
    EXPECT_EQ(SaveMessageText(db(), 1, "x"), (Outcome{"Error occurred, read only", true}));
}

}  // namespace
}  // namespace parvox
