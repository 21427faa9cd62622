/*
 * Checks what the folder and contact tree and the message list show for known rows. The database
 * tests insert into SMSMsg and MsgRec with Raw and read back through LoadTree, or through
 * ShowFirstPage, which fills a PageState, and LoadPage, which takes it. The plain tests call the
 * label and paging functions directly. The same answers can come from tables kept up by triggers
 * or from the plain message tables; dropping one trigger makes the loaders fall back, and several
 * tests use that to check both ways. The address +900 is the owner's own number throughout.
 */
#include "manager/database/name_labels.h"
#include "manager/database/pane.h"
#include "manager/database/search_index.h"
#include "manager/database/tallies.h"
#include "manager/database/tree.h"
#include "tests/manager/db_fixture.h"

namespace parvox {
namespace {

using test::DbTest;

// Joins the labels in tree order with a blank after each, the last included, so one string
// comparison checks the contacts, their names and their order; expected strings must end in a
// blank.
std::string DisplayTexts(const TreeData& tree) {
    std::string out;
    for (const auto& c : tree.contacts) out += c.DisplayTextAnsi() + " ";
    return out;
}

TEST_F(DbTest, EmptyTreeHasZeroCountsAndNoContacts) {
    const auto tree = LoadTree(db(), nullptr);
    ASSERT_TRUE(tree);
    // An empty initializer makes five zeros, one for each folder of the tree.
    EXPECT_EQ(tree->folderCounts, (std::array<int32_t, 5>{}));
    EXPECT_TRUE(tree->contacts.empty());
    EXPECT_EQ(FolderItemText(kFolders[3], 0), "Sent Items(0)");
}

TEST_F(DbTest, TreeCountsSubfoldersAndExcludesOwnNumbers) {
    // On an empty table the rows get MsgID 1 to 7, which the recipient rows below rely on: 6 is
    // the Sentedbox message. Inbox, Inbox\Family and inbox together make the count of 3.
    Raw("insert into SMSMsg(SendAddress, Sender, Folder) values "
        "('+1', 'Ann', 'Inbox'), ('+1', 'Bob', 'Inbox\\Family'), ('+2', '+2', 'inbox'), "
        "('+3', NULL, 'Wastebox'), ('+4', '', 'Draft'), "
        "('+900', 'Me', 'Sentedbox'), ('+900', 'Me', 'Outbox')");
    // The owner's number also appears here as the recipient of a received message, so it has to be
    // left out on the recipient side as well as the sender side.
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values ('+5', 'Cy', 6), ('+900', 'Me', 1)");
    const auto tree = LoadTree(db(), nullptr);
    ASSERT_TRUE(tree);
    // LIKE is case-insensitive: "inbox" counts under Inbox as the patterns select it.
    EXPECT_EQ(tree->folderCounts, (std::array<int32_t, 5>{1, 3, 1, 1, 1}));
    // In the order of the first name seen (NULL, empty, then the others); the owner's number
    // +900 is absent.
    EXPECT_EQ(DisplayTexts(*tree), "+3() +4() +2 +1(Ann,Bob) +5(Cy) ");
    // Stops the test here if the list is shorter, since the next line indexes into it.
    ASSERT_EQ(tree->contacts.size(), 5u);
    EXPECT_EQ(tree->contacts[3].GetDisplayText(), u"+1(Ann,Bob)");
}

// The label rules: a name that is the address itself is left out (byte for byte, nothing
// like it), an empty name keeps its place between commas.
TEST(ContactDisplay, Texts) {
    struct Case {
        std::string address;
        std::vector<std::string> names;
        std::string want;
    };
    // The parentheses vanish only when no name is left after dropping the address: {"+1"} gives a
    // bare +1, while {""} still gives +1().
    const Case cases[] = {
        {"+1", {}, "+1"},
        {"+1", {"+1"}, "+1"},
        {"+1", {""}, "+1()"},
        {"+1", {"+1", "Ann"}, "+1(Ann)"},
        {"+1", {"Ann", "+1", "Bob"}, "+1(Ann,Bob)"},
        {"+1", {"", "+1"}, "+1()"},
        {"+1", {"Ann", "", "Bob"}, "+1(Ann,,Bob)"},
        {"+1", {"+1 ", "01"}, "+1(+1 ,01)"},
    };
    for (const Case& c : cases) {
        CSmsRecNameList contact(c.address);
        contact.Names() = c.names;
        EXPECT_EQ(contact.DisplayTextAnsi(), c.want) << c.want;
    }
}

TEST(PersonLabels, SenderAndRecipient) {
    struct Case {
        const char* name;
        const char* address;
        const char* sender;
        const char* recipient;
    };
    // The name is compared with the whole address, so +1 with +10 keeps both parts. A sender
    // without an address has no label even if named, while a recipient keeps its quotes and
    // brackets, also when both parts are empty and therefore equal.
    const Case cases[] = {
        {"Ann", "+1", "Ann<+1> ", "\"Ann\"<+1>"},
        {"", "+1", "<+1> ", "\"\"<+1>"},
        {"+491799729471", "+491799729471", "+491799729471 ", "+491799729471"},
        {"+1", "+10", "+1<+10> ", "\"+1\"<+10>"},
        {"Ann", "", "", "\"Ann\"<>"},
        {"", "", "", "\"\"<>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SenderLabel(c.name, c.address), c.sender) << c.name << " " << c.address;
        EXPECT_EQ(RecipientLabel(c.name, c.address), c.recipient) << c.name << " " << c.address;
    }
}

// NameTable keeps one address per name, so of two numbers named alike one lost the name (or
// the contact altogether). Each address keeps its own names here, from the search's table of
// everyone, from the tallies, and from the plain tables alike.
TEST_F(DbTest, EachAddressKeepsItsOwnNames) {
    // Message 5 is the owner's sent one, and the recipients below hang on it. +1 and +2 share a
    // name as senders, +4 and +5 as recipients, and +4 is also a sender named by its own address.
    Raw("insert into SMSMsg(SendAddress, Sender, Folder) values "
        "('+1', 'Zo\xc3\xab Martin', 'Inbox'), ('+2', 'Zo\xc3\xab Martin', 'Inbox'), "
        "('+3', '+3', 'Inbox'), ('+4', '+4', 'Inbox'), ('+900', '+900', 'Sentedbox')");
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values ('+4', 'Jo', 5), "
        "('+2', 'Zo\xc3\xab Martin', 5), ('+1', NULL, 5), ('+5', 'Jo', 5)");
    // Contacts sort by their first name: the empty one from the NULL recipient puts +1 ahead, then
    // come +3, +4, Jo and Zo\xc3\xab, which puts +2 last.
    const std::string want = "+1(,Zo\xc3\xab Martin) +3 +4(Jo) +5(Jo) +2(Zo\xc3\xab Martin) ";
    // Loads the tree afresh on each call, so one expected string serves all three sources. A
    // lambda that returns a value can't use ASSERT, hence the EXPECT and the empty string on
    // failure.
    auto labels = [&] {
        const auto tree = LoadTree(db(), nullptr);
        EXPECT_TRUE(tree) << db().lastError;
        return tree ? DisplayTexts(*tree) : std::string();
    };
    ASSERT_TRUE(HasTallies(db()));
    ASSERT_TRUE(HasSearchIndex(db()));
    EXPECT_EQ(labels(), want);
    // One missing trigger is enough for the search index to count as absent. It goes first, so
    // that the next load still has the tallies; the drop after it leaves only the plain tables.
    Raw("drop trigger pvx_search_msg_insert");
    ASSERT_FALSE(HasSearchIndex(db()));
    EXPECT_EQ(labels(), want);
    Raw("drop trigger pvx_link_update");
    ASSERT_FALSE(HasTallies(db()));
    EXPECT_EQ(labels(), want);
}

TEST_F(DbTest, ContactQueryFailureIsReported) {
    // Through the tallies and the search's people, and through the plain statement where they
    // are missing.
    Raw("alter table pvx_sent_sender rename to pvx_gone; create table pvx_sent_sender(x)");
    // The replacement table has the right name but the wrong columns, so the query fails on a
    // column. Only the start of the message is compared, which leaves open which column is named
    // first.
    Outcome failure;
    EXPECT_FALSE(LoadTree(db(), &failure));
    EXPECT_TRUE(failure.error);
    EXPECT_EQ(failure.text.rfind("Contacts failed to load., no such column: ", 0), 0u) << failure.text;
    Raw("drop trigger pvx_search_msg_insert");
    Raw("drop trigger pvx_link_update");
    Raw("alter table MsgRec rename to Gone");
    EXPECT_FALSE(LoadTree(db(), &failure));
    EXPECT_EQ(failure, (Outcome{"Contacts failed to load., no such table: MsgRec", true}));
}

// A page holds 50 messages, and a PageState is the page count followed by the current page,
// counted from 1; both are 0 only when there are no messages.
TEST(Paging, PageStates) {
    EXPECT_EQ(FirstPageState(0), (PageState{0, 0}));
    EXPECT_EQ(FirstPageState(50), (PageState{1, 1}));
    EXPECT_EQ(FirstPageState(51), (PageState{2, 1}));
    struct Case {
        PageState old;
        int32_t messages;
        PageState want;
    };
    // 100 messages fill two pages, so page 3 moves back to 2; 101 need a third, so page 2 of 3
    // stays.
    const Case cases[] = {
        {{3, 3}, 100, {2, 2}},  // the last page went away: the new last page
        {{3, 2}, 101, {3, 2}},  // kept
        {{0, 0}, 1, {1, 1}},    // there were none
        {{1, 1}, 0, {0, 0}},    // all gone
    };
    for (const Case& c : cases) EXPECT_EQ(RefreshedPageState(c.old, c.messages), c.want);
}

class Pane : public DbTest {
protected:
    // n Inbox messages from +1, one minute apart, oldest first by MsgID.
    void AddInbox(int n) {
        // The temporary table outlives the call, so it must be dropped before AddInbox runs again
        // on the same connection.
        Raw("create temp table seq(i)");
        for (int i = 0; i < n; ++i) Raw("insert into seq values(" + std::to_string(i) + ")");
        // Time falls as i grows and rows go in from the highest i down, so MsgID and time rise
        // together: with 51 messages m50 is the oldest and m0 the newest.
        Raw("insert into SMSMsg(SendAddress, Sender, Subject, Folder, DTime) select '+1', 'Ann', "
            "'m' || i, 'Inbox', strftime('%Y-%m-%d %H:%M:%S', 1241166600 + 60 * (1000 - i), "
            "'unixepoch') from seq order by i desc");
    }
};

TEST_F(Pane, PagesOfFiftyOldestFirst) {
    for (int n : {0, 50, 51}) {
        Raw("delete from SMSMsg");
        Raw("drop table if exists temp.seq");
        AddInbox(n);
        const PaneSelection sel{ViewMode::Folder, "", "Inbox%"};
        PageState state;
        // The return value is the failure, if there was one, so false means success; the page
        // state comes back through the last argument.
        ASSERT_FALSE(ShowFirstPage(db(), sel, state));
        EXPECT_EQ(state, FirstPageState(n)) << n;
        // Opens the last page: 51 messages leave only m0 on page 2, 50 fill page 1 from m49 on,
        // and with none the state {0, 0} loads an empty page without failing.
        const PageState last{state.pageCount, state.pageCount};
        const PageLoad load = LoadPage(db(), sel, last);
        ASSERT_FALSE(load.failure);
        EXPECT_EQ(load.messages.size(), n == 0 ? 0u : n == 50 ? 50u : 1u) << n;
        if (n == 51) {
            EXPECT_EQ(load.messages[0].rec.Subject, "m0") << "the newest is last";
        } else if (n == 50) {
            EXPECT_EQ(load.messages[0].rec.Subject, "m49") << "the oldest is first";
        }
    }
}

TEST_F(Pane, ContactPageBlanksByDirection) {
    // Message 4 has no time and is addressed to the name Ann instead of the number. SQLite sorts
    // NULL before other values, so it comes first in the conversation.
    Raw("insert into SMSMsg(MsgID, SendAddress, Sender, Subject, Folder, DTime) values "
        "(1, '+1', 'Ann', 'hi', 'Inbox', '2009-05-01 10:00:00'), "
        "(2, '+900', 'Me', 'yo', 'Sentedbox', '2009-05-01 11:00:00'), "
        "(3, '+900', 'Me', 'draft', 'Draft', '2009-05-01 12:00:00'), "
        "(4, '+900', 'Me', 'by name', 'Sentedbox', NULL)");
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values "
        "('+1', 'Ann', 2), ('+1', 'Ann', 3), ('Ann', NULL, 4)");
    const PaneSelection sel{ViewMode::Contact, "+1", ""};
    PageState state;
    ASSERT_FALSE(ShowFirstPage(db(), sel, state));
    EXPECT_EQ(state, (PageState{1, 1}));
    const PageLoad load = LoadPage(db(), sel, state);
    ASSERT_FALSE(load.failure);
    ASSERT_EQ(load.messages.size(), 3u) << "drafts are no part of a conversation";
    std::string rows;
    for (const auto& m : load.messages) {
        // In contact mode a received message shows only its sender and a sent one only its
        // recipients.
        const ListRow r = MakeListRow(ViewMode::Contact, m);
        rows += r.sender + "|" + r.recipients + "|" + r.time + "|" + r.msgId + "|" + r.content +
                "\n";
    }
    // A recipient whose address is one of the contact's names counts; no delivery time shows
    // no time.
    EXPECT_EQ(rows,
              "|\"\"<Ann>||4|by name\n"
              "Ann<+1> ||2009-05-01 10:00:00|1|hi\n"
              "|\"Ann\"<+1>|2009-05-01 11:00:00|2|yo\n");
    // The same loaded message 2 shows both sides in folder mode, so the blanking belongs to the
    // row's view mode and not to the loaded data.
    const ListRow folderRow = MakeListRow(ViewMode::Folder, load.messages[2]);
    EXPECT_EQ(folderRow.sender, "Me<+900> ");
    EXPECT_EQ(folderRow.recipients, "\"Ann\"<+1>");
}

TEST(PaneTexts, SenderRecipientsTime) {
    CSmsRec rec;
    rec.Sender = "Ann";
    EXPECT_EQ(SenderText(rec), "") << "no address, no sender text";
    rec.SendAddress = "+1";
    rec.Sender.clear();
    EXPECT_EQ(SenderText(rec), "<+1> ");
    EXPECT_EQ(RecipientsText({}), "");
    CSmsRecRecipient a, b;
    a.RecName = "A";
    a.RecAddress = "+2";
    b.RecAddress = "+3";
    EXPECT_EQ(RecipientsText({a, b}), "\"A\"<+2>;\"\"<+3>");
    EXPECT_EQ(TimeText(rec), "");
    // A subfolder of Sentedbox counts as sent, but the case must match, unlike in the folder
    // counts, where LIKE ignores it.
    rec.Folder = "Sentedbox\\Old";
    EXPECT_TRUE(IsSent(rec));
    rec.Folder = "sentedbox";
    EXPECT_FALSE(IsSent(rec));
}

TEST_F(Pane, FailedCountKeepsStateAndReportsTheErrorAlone) {
    PageState state{3, 2};
    // The count fails on the missing column n. The state passed in must survive, and the text
    // carries no introductory sentence, unlike a failed contact load.
    Raw("alter table pvx_folder_count rename to pvx_gone; create table pvx_folder_count(x)");
    auto failure = ShowFirstPage(db(), {ViewMode::Folder, "", "Inbox%"}, state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, "no such column: n");
    EXPECT_EQ(state, (PageState{3, 2}));
    // Without the tallies the plain count runs.
    Raw("drop trigger pvx_link_update");
    Raw("alter table SMSMsg rename to Gone");
    failure = ShowFirstPage(db(), {ViewMode::Folder, "", "Inbox%"}, state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, "no such table: smsmsg");
    EXPECT_EQ(state, (PageState{3, 2}));
    // SMSMsg is still renamed away here, so a count would have failed; no failure shows that none
    // was run.
    EXPECT_FALSE(ShowFirstPage(db(), {}, state)) << "no mode: nothing happens";
}

}  // namespace
}  // namespace parvox
