/*
 * Reads and writes messages through an emulated MAPI phone and checks what CSmsMessage and
 * CSmsMessageList make of them. Tests put messages in through raw_, open a CSmsStore on the same
 * phone and read them back through a folder's list, or build a CSmsMessage from an opened
 * IMessage. Counters and injected results on named MAPI calls show how many calls a step costs and
 * what a failed one leaves behind. The list is a cursor: Reset comes first, then Next until it
 * gives false, then Failed to tell an error from the end.
 */
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "phone_fixture.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

using namespace mapi;

class SmsMessageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetCodePage("windows-1252")); }
    // Must stay declared before raw_, whose initializer dereferences it; members are built in
    // declaration order and destroyed in reverse, so the phone also outlives raw_.
    std::unique_ptr<EmulatedPhone> phone_ = EmulatedPhone::InMemory();
    RawPhone raw_{*phone_};
};

TEST_F(SmsMessageTest, ReadsTwentyFiveMessagesInBatchesOfTenTenAndFive) {
    for (int i = 0; i < 25; ++i) raw_.Add({.text = Utf8ToWide(std::to_string(i)), .dtime = TimeAt(i)});
    CSmsStore store(*phone_, u"SMS");
    CSmsMessageList* list = store.GetStandardFolder(u"Inbox")->GetMessageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRowCount(), 25u);
    ASSERT_TRUE(list->Reset());
    // The counts so far are taken after Reset, so that the differences below cover just the calls
    // made by Next.
    const int queries = phone_->Faults().Calls("IMAPITable::QueryRows");
    const int opens = phone_->Faults().Calls("IMAPIFolder::OpenEntry");
    struct Step {
        int message;  // 1-based number of the Next call
        int queries;  // batches read so far
        int opens;    // messages opened so far
    };
    // A whole batch is opened as soon as its first message is asked for. Next number 1 reads one
    // batch and opens 10 messages, numbers 2 to 10 cost nothing more, number 11 brings the totals
    // to 2 and 20, and number 21 opens the last five, which makes 3 and 25.
    const Step steps[] = {{1, 1, 10}, {10, 1, 10}, {11, 2, 20}, {20, 2, 20}, {21, 3, 25}, {25, 3, 25}};
    int n = 0;
    for (const Step& s : steps) {
        while (n < s.message) {
            ASSERT_TRUE(list->Next());
            // Here n still counts the messages before this one, so the first Next must give text
            // "0"; after the increment it is the 1-based number used in Step.
            EXPECT_EQ(list->Current()->Text(), Utf8ToWide(std::to_string(n)));
            ++n;
        }
        EXPECT_EQ(phone_->Faults().Calls("IMAPITable::QueryRows") - queries, s.queries) << n;
        EXPECT_EQ(phone_->Faults().Calls("IMAPIFolder::OpenEntry") - opens, s.opens) << n;
    }
    // Running off the end also gives false, and Failed is what separates it from a broken read.
    EXPECT_FALSE(list->Next());
    EXPECT_FALSE(list->Failed());
    // A list that has run to its end can be used again: Reset puts it back before the first
    // message.
    ASSERT_TRUE(list->Reset());
    ASSERT_TRUE(list->Next());
    EXPECT_EQ(list->Current()->Text(), u"0");
}

TEST_F(SmsMessageTest, AMessageThatCannotBeOpenedEndsTheListAsAFailure) {
    for (int i = 0; i < 3; ++i) raw_.Add({.dtime = TimeAt(i)});
    CSmsStore store(*phone_, u"SMS");
    CSmsMessageList* list = store.GetStandardFolder(u"Inbox")->GetMessageList();
    ASSERT_TRUE(list->Reset());
    // Failures are counted from this call on. All three messages fall into the first batch, so the
    // second open already fails the first Next, and the message that did open is not handed out.
    phone_->Faults().FailNth("IMAPIFolder::OpenEntry", 2);
    EXPECT_FALSE(list->Next());
    EXPECT_TRUE(list->Failed());
    EXPECT_EQ(list->Current(), nullptr);
}

TEST_F(SmsMessageTest, SenderPropertiesFollowTheParseAndNameRules) {
    struct Case {
        std::optional<std::u16string> address;
        std::optional<std::u16string> name;
        std::u16string wantName;
        std::u16string wantAddress;
    };
    // A quoted name followed by an address in angle brackets is split into the two; other text,
    // such as x, serves as both name and address. The separate name property only fills a name
    // that is still empty after that, so Bob is ignored next to x but used next to an empty pair
    // of quotes.
    const Case cases[] = {
        {u"\"Ann\" <x>", std::nullopt, u"Ann", u"x"},
        {u"x", std::nullopt, u"x", u"x"},
        {u"x", u"Bob", u"x", u"x"},                  // the name is no longer empty
        {u"\"\" <+4917>", u"Bob", u"Bob", u"+4917"},  // empty parsed name: the name fills it
        {std::nullopt, u"Bob", u"Bob", u""},
        {u"\"Jürgen\" <+49 1>", std::nullopt, u"Jürgen", u"+49 1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        raw_.Add({.dtime = TimeAt(static_cast<int64_t>(i)), .senderAddress = cases[i].address,
                  .senderName = cases[i].name});
    CSmsStore store(*phone_, u"SMS");
    CSmsMessageList* list = store.GetStandardFolder(u"Inbox")->GetMessageList();
    ASSERT_TRUE(list->Reset());
    // The cases are matched to messages by position, so the list has to give them back in the
    // order they were added.
    for (const Case& c : cases) {
        ASSERT_TRUE(list->Next());
        EXPECT_EQ(list->Current()->SenderName(), c.wantName);
        EXPECT_EQ(list->Current()->SenderAddress(), c.wantAddress);
    }
}

TEST_F(SmsMessageTest, LoadsEveryPropertyOrNothingWhenGetPropsDoesNotReturnZero) {
    raw_.Add({.text = u"Grüße\nzwei", .mtime = TimeAt(5), .dtime = TimeAt(4), .flags = 9,
              .size = 77, .senderAddress = u"\"A\" <1>"});
    raw_.Add({.text = u"second", .dtime = TimeAt(6), .flags = 1, .senderAddress = u"x"});
    CSmsStore store(*phone_, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    std::unique_ptr<IMAPITable> table;
    ASSERT_EQ(inbox->Interface()->GetContentsTable(0, table), S_OK);
    SRowSet rows;
    ASSERT_EQ(table->QueryRows(10, 0, rows), S_OK);
    ASSERT_EQ(rows.size(), 2u);
    // Opens a message by the entry ID in its row; the row must hold PR_ENTRYID, because the result
    // of FindProp is dereferenced unchecked. EXPECT is used since a fatal ASSERT cannot return
    // from a lambda that gives a value.
    auto open = [&](const SRow& row) {
        std::unique_ptr<IMessage> message;
        EXPECT_EQ(inbox->Interface()->OpenEntry(FindProp(row, PR_ENTRYID)->bin, 0, message), S_OK);
        return message;
    };
    // The message built first gets a clean read and the second one the warning.
    // MAPI_W_ERRORS_RETURNED is not a negative result, so a plain test for failure would let it
    // through; loading asks for exactly zero.
    phone_->Faults().FailNth("IMessage::GetProps", 2, MAPI_W_ERRORS_RETURNED);
    const CSmsMessage m(inbox, open(rows[0]));
    EXPECT_EQ(m.Text(), u"Grüße\nzwei");
    EXPECT_EQ(m.LastModificationTime(), TimeAt(5));
    EXPECT_EQ(m.DeliveryTime(), TimeAt(4));
    EXPECT_EQ(m.Flags(), 9u);
    EXPECT_EQ(m.Size(), 77u);
    EXPECT_EQ(m.MessageClass(), u"IPM.SMStext");
    EXPECT_FALSE(m.EntryId().empty());
    // The stored message has a text, a time, flags 1 and sender x, yet all the values read here
    // are empty or zero: after the warning nothing is taken over, not even the entry ID.
    const CSmsMessage warned(inbox, open(rows[1]));
    EXPECT_EQ(warned.Text(), u"");
    EXPECT_TRUE(warned.DeliveryTime().IsZero());
    EXPECT_EQ(warned.Flags(), 0u);
    EXPECT_EQ(warned.SenderAddress(), u"");
    EXPECT_TRUE(warned.EntryId().empty());
}

// A folder's list takes each message's values from its contents-table row, and asks the
// message itself only for what a row could not hold.
TEST_F(SmsMessageTest, TheListTakesTheValuesFromTheRowsAndReadsTheMessageOnlyWhenARowFallsShort) {
    raw_.Add({.text = u"Grüße", .mtime = TimeAt(5), .dtime = TimeAt(4), .flags = 9, .size = 77,
              .senderAddress = u"+4917", .senderName = u"Ann",
              .recipients = {{u"Bob", u"2", 1}}});
    // A property that the message itself lacks must not count as a row falling short. This message
    // has no sender, and the call count below leaves no room for an extra GetProps on its account.
    raw_.Add({.text = u"no sender", .dtime = TimeAt(6)});
    CSmsStore store(*phone_, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    CSmsMessageList* list = inbox->GetMessageList();
    ASSERT_TRUE(list->Reset());
    const int gets = phone_->Faults().Calls("IMessage::GetProps");
    std::vector<std::unique_ptr<CSmsMessage>> loaded;
    while (list->Next()) {
        const CSmsMessage& fromRow = *list->Current();
        std::unique_ptr<IMessage> message;
        ASSERT_EQ(inbox->Interface()->OpenEntry(fromRow.EntryId(), 0, message), S_OK);
        // Built without a row, this copy has to read its values from the message, which costs one
        // GetProps for each of the two messages.
        loaded.push_back(std::make_unique<CSmsMessage>(inbox, std::move(message)));
        const CSmsMessage& m = *loaded.back();
        EXPECT_EQ(fromRow.Text(), m.Text());
        EXPECT_EQ(fromRow.SenderName(), m.SenderName());
        EXPECT_EQ(fromRow.SenderAddress(), m.SenderAddress());
        EXPECT_EQ(fromRow.DeliveryTime(), m.DeliveryTime());
        EXPECT_EQ(fromRow.LastModificationTime(), m.LastModificationTime());
        EXPECT_EQ(fromRow.Flags(), m.Flags());
        EXPECT_EQ(fromRow.Size(), m.Size());
    }
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->Text(), u"Grüße");
    EXPECT_EQ(phone_->Faults().Calls("IMessage::GetProps"), gets + 2);  // only the comparisons

    // A row whose text came back as "too long for a table" loads the message instead.
    std::unique_ptr<IMAPITable> table;
    ASSERT_EQ(inbox->Interface()->GetContentsTable(0, table), S_OK);
    // The columns must be exactly kLoadTags, in that order, because the constructor that takes a
    // row and the indexes used below go by position.
    ASSERT_EQ(table->SetColumns(CSmsMessage::kLoadTags, 0), S_OK);
    SRowSet rows;
    ASSERT_EQ(table->QueryRows(1, 0, rows), S_OK);
    SRow row = rows.at(0);
    // A MAPI table reports a value it cannot deliver as an error property in that column; this one
    // puts it in place of the subject.
    row[2] = SPropValue::Error(PR_SUBJECT_W, MAPI_E_NOT_ENOUGH_MEMORY);
    // A time that differs from the stored one shows where the result came from: once one column
    // falls short, the other values are taken from the message too, not mixed with the row.
    row[3] = SPropValue::Time(PR_LAST_MODIFICATION_TIME, TimeAt(99));
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(inbox->Interface()->OpenEntry(FindProp(row, PR_ENTRYID)->bin, 0, message), S_OK);
    const CSmsMessage fallen(inbox, std::move(message), row);
    EXPECT_EQ(fallen.Text(), u"Grüße");
    EXPECT_EQ(fallen.LastModificationTime(), TimeAt(5));  // the message's, not the row's
    // Two reads for the comparisons in the loop and one for the message that fell back.
    EXPECT_EQ(phone_->Faults().Calls("IMessage::GetProps"), gets + 3);
}

TEST_F(SmsMessageTest, RecipientsAreReadOnceAndNoRecipientsGivesAnEmptyList) {
    raw_.Add({.dtime = TimeAt(1), .recipients = {{u"Ann", u"1", 1}, {u"Bob", u"2", 2}}});
    raw_.Add({.dtime = TimeAt(2)});
    raw_.Add({.dtime = TimeAt(3), .recipients = {{u"Cy", u"3", 1}}});
    CSmsStore store(*phone_, u"SMS");
    CSmsMessageList* list = store.GetStandardFolder(u"Inbox")->GetMessageList();
    ASSERT_TRUE(list->Reset());

    ASSERT_TRUE(list->Next());
    auto* two = list->Current()->GetRecipients();
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].name, u"Bob");
    EXPECT_EQ((*two)[1].address, u"2");
    EXPECT_EQ((*two)[1].type, 2);
    const int tables = phone_->Faults().Calls("IMessage::GetRecipientTable");
    // The same pointer and an unchanged table count show that the second request is answered from
    // the list already read.
    EXPECT_EQ(list->Current()->GetRecipients(), two);
    EXPECT_EQ(phone_->Faults().Calls("IMessage::GetRecipientTable"), tables);

    ASSERT_TRUE(list->Next());
    auto* none = list->Current()->GetRecipients();  // MAPI_E_NO_RECIPIENTS
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());

    ASSERT_TRUE(list->Next());
    // A null pointer means the recipients could not be read, while the empty list above means
    // there are none; callers have to tell the two apart.
    phone_->Faults().FailNth("IMessage::GetRecipientTable", 1);
    EXPECT_EQ(list->Current()->GetRecipients(), nullptr);
    // A table whose read fails gives none, never a list cut short that would pass for the
    // whole one; the next request reads the table again.
    phone_->Faults().FailNth("IMAPITable::QueryRows", 1);
    EXPECT_EQ(list->Current()->GetRecipients(), nullptr);
    auto* again = list->Current()->GetRecipients();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->size(), 1u);
    EXPECT_EQ((*again)[0].name, u"Cy");

    // A recipient row that comes with a warning is still read.
    ASSERT_TRUE(list->Reset());
    ASSERT_TRUE(list->Next());
    // Set only after Next, because the list reads its own batches through QueryRows as well and
    // would use the warning up before the recipient table is read.
    phone_->Faults().WarnNth("IMAPITable::QueryRows", 1);
    auto* warned = list->Current()->GetRecipients();
    ASSERT_NE(warned, nullptr);
    EXPECT_EQ(warned->size(), 2u);
}

TEST_F(SmsMessageTest, SaveWritesTheSenderTextAndRecipientsOnlyWhenTheListWasAskedFor) {
    CSmsStore store(*phone_, u"SMS");
    CSmsFolder* outbox = store.GetStandardFolder(u"Outbox");
    const int modify = phone_->Faults().Calls("IMessage::ModifyRecipients");
    {
        auto m = outbox->CreateMessage();
        ASSERT_NE(m, nullptr);
        // No recipients are asked for in this block, so Save must leave them alone and make no
        // ModifyRecipients call.
        m->SetSender(u"x", u"x");
        m->SetDeliveryTime(TimeAt(1));
        ASSERT_TRUE(m->Save());
    }
    EXPECT_EQ(phone_->Faults().Calls("IMessage::ModifyRecipients"), modify);
    {
        auto m = outbox->CreateMessage();
        // Asking is enough: the list stays empty, but Save now writes it, which accounts for the
        // one call counted below.
        ASSERT_TRUE(m->GetRecipients()->empty());
        m->SetDeliveryTime(TimeAt(2));
        ASSERT_TRUE(m->Save());
    }
    EXPECT_EQ(phone_->Faults().Calls("IMessage::ModifyRecipients"), modify + 1);
    {
        auto m = outbox->CreateMessage();
        m->GetRecipients()->push_back({u"+49 2", u"Zoë", 1});
        m->SetDeliveryTime(TimeAt(3));
        // A failure while writing the recipients makes the whole Save report false.
        phone_->Faults().FailNth("IMessage::ModifyRecipients", 1);
        EXPECT_FALSE(m->Save());
    }

    // A second store makes sure that the values come from the phone and not from objects the first
    // one still holds.
    CSmsStore reread(*phone_, u"SMS");
    CSmsMessageList* list = reread.GetStandardFolder(u"Outbox")->GetMessageList();
    ASSERT_TRUE(list->Reset());
    ASSERT_TRUE(list->Next());
    // The stored sender text parses back to name x and address x.
    EXPECT_EQ(list->Current()->SenderName(), u"x");
    EXPECT_EQ(list->Current()->SenderAddress(), u"x");
    ASSERT_TRUE(list->Next());
    // The second message was saved without SetSender; it reads back with an empty name, and
    // formatting keeps the quotes and brackets around nothing.
    EXPECT_EQ(list->Current()->SenderName(), u"");
    EXPECT_EQ(list->Current()->FormatSender(), u"\"\" <>");
}

TEST_F(SmsMessageTest, ParsesRecipientEntries) {
    struct Case {
        std::u16string entry;
        bool ok;
        CSmsRecipient want;
    };
    // An entry is a quoted name, an address in angle brackets, a space and a type number. The
    // space is required, so the first form without it is refused, while a missing number after it
    // gives type 0. A bare address, which is fine as a sender, is refused here. The expected
    // values are in member order: address, name, type.
    const Case cases[] = {
        {u"\"Ann\" <+49 1> 1", true, {u"+49 1", u"Ann", 1}},
        {u"\"\" <x> ", true, {u"x", u"", 0}},
        {u"\"Zoë\" <z> 2", true, {u"z", u"Zoë", 2}},
        {u"\"Ann\" <+49 1>", false, {}},
        {u"", false, {}},
        {u"+4917", false, {}},
    };
    for (const Case& c : cases) {
        const auto r = CSmsMessage::ParseRecipient(c.entry);
        ASSERT_EQ(r.has_value(), c.ok);
        if (!r) continue;
        EXPECT_EQ(r->name, c.want.name);
        EXPECT_EQ(r->address, c.want.address);
        EXPECT_EQ(r->type, c.want.type);
    }
}

}  // namespace
}  // namespace parvox::test
