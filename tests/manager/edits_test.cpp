#include "manager/database/edits.h"
#include "manager/database/tree.h"
#include "transfer/reader.h"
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

TEST_F(Edits, DeletingAContactDeletesExactlyItsMessagesAndEveryRowOfItsAddress) {
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values ('+3', 'Cy', 3)");
    EXPECT_TRUE(DeleteContactMessages(db(), "+1").empty());
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "3 4 5 ");
    // The draft and the deleted item stay with their texts; only the contact's recipient rows
    // go, none points to a deleted message, and other recipients stay.
    EXPECT_EQ(Ids("select MsgID from MsgRec order by MsgRecID"), "5 3 ");
    EXPECT_EQ(Count("select count(*) from MsgRec where RecAddress = '+1'"), 0);
    EXPECT_EQ(Count("select count(*) from SMSMsg where Subject in ('c', 'd')"), 2);
    EXPECT_EQ(db().transactionDepth, 0);
}

// What a contact's deletion will change is counted beforehand, and the deletion counts the same;
// an address no message has counts nothing and its deletion changes nothing.
TEST_F(Edits, AContactDeletionIsCountedBeforeAndAsItHappens) {
    struct Case {
        const char* address;
        uint64_t messages, others;
    };
    for (const Case& c : {Case{"+404", 0, 0}, Case{"+2", 2, 0}, Case{"+1", 1, 2}}) {
        const auto before = CountContactDeletion(db(), c.address);
        ASSERT_TRUE(before) << c.address;
        EXPECT_EQ(before->messages, c.messages) << c.address;
        EXPECT_EQ(before->otherMessages, c.others) << c.address;
        ContactDeletion done{99, 99, 99};
        ASSERT_TRUE(DeleteContactMessages(db(), c.address, &done).empty());
        EXPECT_EQ(done.messages, c.messages) << c.address;
        EXPECT_EQ(done.otherMessages, c.others) << c.address;
    }
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "3 4 ");
}

// The address was also a recipient of a draft and a deleted item: the contact must leave the
// tree with its messages.
TEST_F(Edits, ADeletedContactLeavesTheTree) {
    auto contacts = [&] {
        std::string out;
        const auto list = LoadContacts(db(), nullptr);
        EXPECT_TRUE(list);
        for (const CSmsRecNameList& c : *list) out += c.Address() + " ";
        return out;
    };
    EXPECT_EQ(contacts(), "+1 +2 ");
    EXPECT_TRUE(DeleteContactMessages(db(), "+1").empty());
    EXPECT_EQ(contacts(), "+2 ");
}

// A message received from the contact that already lies in Deleted Items kept the contact in
// the tree, with an empty conversation, and a second deletion did nothing. It goes with the
// contact, and the question says so beforehand; a message sent to the contact in Deleted Items
// stays (without the contact among its recipients), as do drafts and the outbox.
TEST_F(Edits, TheContactsReceivedMessagesInDeletedItemsGoWithIt) {
    Raw("insert into SMSMsg(MsgID, SendAddress, Sender, Subject, Folder) values "
        "(6, '+1', 'Ann', 'f', 'Wastebox'), (7, '+1', 'Ann', 'g', 'Wastebox\\Old'), "
        "(8, '+2', 'Bo', 'h', 'Wastebox')");
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values ('+900', 'Me', 6), ('+3', 'Cy', 7)");
    const auto contacts = [&] {
        std::string out;
        const auto list = LoadContacts(db(), nullptr);
        EXPECT_TRUE(list);
        for (const CSmsRecNameList& c : *list) out += c.Address() + " ";
        return out;
    };
    EXPECT_EQ(contacts(), "+1 +2 +3 ");
    const auto planned = CountContactDeletion(db(), "+1");
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->messages, 2u);
    EXPECT_EQ(planned->deletedItems, 2u);
    EXPECT_EQ(planned->otherMessages, 2u);
    EXPECT_EQ(DeleteContactQuestion(*planned),
              "Confirm to delete this contact and its SMS messages ?\n"
              "Its 2 received messages in Deleted Items are deleted too.");
    ContactDeletion done;
    ASSERT_TRUE(DeleteContactMessages(db(), "+1", &done).empty());
    EXPECT_EQ(done.messages, 2u);
    EXPECT_EQ(done.deletedItems, 2u);
    EXPECT_EQ(done.otherMessages, 2u);
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "3 4 5 8 ");
    EXPECT_EQ(Count("select count(*) from MsgRec where MsgID in (6, 7)"), 0);
    // +3 was a recipient of a deleted message only: it goes with it.
    EXPECT_EQ(contacts(), "+2 ");
    // Bo's message in Deleted Items is his, not the deleted contact's.
    EXPECT_EQ(Count("select count(*) from SMSMsg where SendAddress = '+2' and Folder = 'Wastebox'"),
              1);
}

TEST(DeleteContactQuestion, SaysWhatGoesBeyondTheConversation) {
    const std::string first = "Confirm to delete this contact and its SMS messages ?";
    EXPECT_EQ(DeleteContactQuestion({}), first);
    EXPECT_EQ(DeleteContactQuestion({5, 0, 3}), first) << "the conversation alone: as ever";
    EXPECT_EQ(DeleteContactQuestion({0, 1, 0}),
              first + "\nIts 1 received message in Deleted Items is deleted too.");
    EXPECT_EQ(DeleteContactQuestion({2, 12, 0}),
              first + "\nIts 12 received messages in Deleted Items are deleted too.");
}

TEST_F(Edits, ContactDeletionStopsAtItsFirstFailureWithNothingChanged) {
    Raw("create trigger keep before delete on MsgRec begin select raise(abort, 'kept'); end");
    EXPECT_EQ(DeleteContactMessages(db(), "+1"), (Outcomes{{"Error occurred, kept", true}}));
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 2 3 4 5 ");
    EXPECT_EQ(db().transactionDepth, 0);
}

TEST_F(Edits, DeletingMessagesById) {
    EXPECT_TRUE(DeleteMessages(db(), {2, 5, 77}).empty());
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 3 4 ");
    EXPECT_EQ(Ids("select MsgID from MsgRec order by MsgRecID"), "1 3 4 ");
}

// The engine tells which ids named no message; the others are deleted or edited as before.
TEST_F(Edits, IdsThatNameNoMessageAreReported) {
    std::vector<int64_t> notFound;
    EXPECT_TRUE(DeleteMessages(db(), {77, 2, 0, 5, -3}, &notFound).empty());
    EXPECT_EQ(notFound, (std::vector<int64_t>{77, 0, -3}));
    EXPECT_EQ(Ids("select MsgID from SMSMsg order by MsgID"), "1 3 4 ");
    notFound.clear();
    EXPECT_TRUE(DeleteMessages(db(), {2}, &notFound).empty());  // deleted already
    EXPECT_EQ(notFound, std::vector<int64_t>{2});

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

TEST(EditedText, LinesAreJoinedByCrLfUnlessTheyAreTheStoredLines) {
    const struct {
        const char* typed;
        const char* stored;
        const char* expected;
    } cases[] = {
        {"a\nb", "old", "a\r\nb"},
        {"a\rb\r\nc\n", "old", "a\r\nb\r\nc\r\n"},
        {"\n\n", "old", "\r\n\r\n"},
        {"one", "old", "one"},
        {"", "old", ""},
        // The stored text's lines, whatever their ends: the stored bytes again.
        {"hi\nthere\n", "hi\nthere\n", "hi\nthere\n"},
        {"a\nb", "a\r\nb", "a\r\nb"},
        {"a\r\nb", "a\rb", "a\rb"},
        // A line more or less is a change.
        {"a\nb\n", "a\nb", "a\r\nb\r\n"},
        {"a\n\nb", "a\nb", "a\r\n\r\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToStore(c.typed, c.stored), c.expected) << c.typed << " / " << c.stored;
}

TEST_F(Edits, AnEditedTextIsStoredWithCrLfAndAMissingMessageIsNotFound) {
    bool found = false;
    EXPECT_FALSE(SaveEditedText(db(), 1, "x\ny", &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(Count("select count(*) from SMSMsg where MsgID = 1 and Subject = 'x' || "
                    "char(13, 10) || 'y'"), 1);
    EXPECT_FALSE(SaveEditedText(db(), 99, "z", &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(Count("select count(*) from SMSMsg where Subject = 'z'"), 0);
}

// A text beyond what a transfer file carries would make every later export unreadable.
TEST_F(Edits, ATextLongerThanTheTransferLimitIsRefused) {
    bool found = true;
    EXPECT_EQ(SaveMessageText(db(), 1, std::string(kMaxTextBytes + 1, 'x'), &found),
              (Outcome{"Error occurred, text longer than 16 MiB", true}));
    EXPECT_FALSE(found);
    EXPECT_EQ(Count("select count(*) from SMSMsg where MsgID = 1 and Subject = 'a'"), 1);
    EXPECT_FALSE(SaveMessageText(db(), 1, std::string(kMaxTextBytes, 'y'), &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(Count("select length(Subject) from SMSMsg where MsgID = 1"),
              static_cast<int32_t>(kMaxTextBytes));
}

}  // namespace
}  // namespace parvox
