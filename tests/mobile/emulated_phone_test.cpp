/*
 * Fixes the behaviour of EmulatedPhone that its callers build on, mostly through the messaging
 * interfaces themselves: log on to a session, find a store in its table, open a folder by entry
 * ID, then read its tables or change its messages. RawPhone shortens the steps a test is not
 * about, such as adding a message or counting a folder. In-memory phones serve the tests of single
 * calls. Tests of what is kept, who sees it and when use a store file, with a second phone on the
 * same path as another program or SQL run directly on the file.
 */
#include "mobile/mapi/emulated_phone.h"
#include "phone_fixture.h"
#include "platform/codepage.h"
#include "tests/mobile/damaged_store_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace parvox::test {
namespace {

using namespace mapi;

// Lists the stores in table order by reading one row at a time. The checks are EXPECT because the
// fatal ASSERT forms can only be used in functions that return void.
std::vector<std::u16string> StoreNames(IMessagingSystem& phone) {
    std::unique_ptr<IMAPISession> session;
    EXPECT_EQ(phone.MAPILogonEx(0, nullptr, nullptr, 0, session), S_OK);
    std::unique_ptr<IMAPITable> table;
    EXPECT_EQ(session->GetMsgStoresTable(0, table), S_OK);
    std::vector<std::u16string> names;
    for (;;) {
        SRowSet rows;
        // No columns are chosen, so this relies on the table's default columns having the name in
        // second place.
        EXPECT_EQ(table->QueryRows(1, 0, rows), S_OK);
        // The end of a table is an empty row set with S_OK, not an error code.
        if (rows.empty()) break;
        names.push_back(rows[0][1].lpszW);
    }
    return names;
}

TEST(EmulatedPhone, NewPhoneHasItsStoresAndTheFiveStandardFolders) {
    auto phone = EmulatedPhone::InMemory();
    EXPECT_EQ(StoreNames(*phone), (std::vector<std::u16string>{u"ActiveSync", u"SMS"}));
    RawPhone raw(*phone);
    const std::pair<uint32_t, std::u16string> folders[] = {
        {PR_CE_IPM_DRAFTS_ENTRYID, u"Drafts"},     {PR_CE_IPM_INBOX_ENTRYID, u"Inbox"},
        {PR_IPM_OUTBOX_ENTRYID, u"Outbox"},        {PR_IPM_SENTMAIL_ENTRYID, u"Sent Items"},
        {PR_IPM_WASTEBASKET_ENTRYID, u"Deleted Items"}};
    for (const auto& [tag, name] : folders) {
        SPropValueArray v;
        ASSERT_EQ(raw.Store().GetProps({tag}, 0, v), S_OK);
        // An unchanged tag proves that the store has the property; a missing one would come back
        // with its type replaced by the error type.
        ASSERT_EQ(v[0].ulPropTag, tag);
        std::unique_ptr<IMAPIFolder> folder;
        ASSERT_EQ(raw.Store().OpenEntry(v[0].bin, 0, folder), S_OK);
        SPropValueArray props;
        ASSERT_EQ(folder->GetProps({PR_DISPLAY_NAME_W, PR_ENTRYID}, MAPI_UNICODE, props), S_OK);
        EXPECT_EQ(props[0].lpszW, name);
        // The entry ID a folder reports for itself must be the one the store gave out, so that
        // either can be used to open or compare it.
        EXPECT_EQ(props[1].bin, v[0].bin);
    }
}

TEST(EmulatedPhone, MissingPropertiesComeBackErrorTypedInTagOrder) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    raw.Add({.text = u"hi", .dtime = TimeAt(1), .senderAddress = u"x"});
    auto inbox = raw.OpenFolder(u"Inbox");
    std::unique_ptr<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table), S_OK);
    // With the entry ID as the only column, it is the first value of each row below.
    ASSERT_EQ(table->SetColumns({PR_ENTRYID}, 0), S_OK);
    SRowSet rows;
    ASSERT_EQ(table->QueryRows(10, 0, rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(inbox->OpenEntry(rows[0][0].bin, 0, message), S_OK);
    // The call succeeds although the sender's name is missing, so a caller has to look at each
    // value and cannot rely on the result code.
    SPropValueArray v;
    ASSERT_EQ(message->GetProps({PR_SENDER_NAME_W, PR_SUBJECT_W, PR_SENDER_EMAIL_ADDRESS_W},
                                MAPI_UNICODE, v),
              S_OK);
    ASSERT_EQ(v.size(), 3u);
    // A property tag holds the ID in its upper half and the type in its lower half. A missing
    // property keeps the ID and takes the error type, so the whole tag differs while PROP_ID still
    // matches. It also keeps its place, and the values after it do not move up.
    EXPECT_TRUE(v[0].IsError());
    EXPECT_NE(v[0].ulPropTag, PR_SENDER_NAME_W);
    EXPECT_EQ(PROP_ID(v[0].ulPropTag), PROP_ID(PR_SENDER_NAME_W));
    EXPECT_EQ(v[1].lpszW, u"hi");
    EXPECT_EQ(v[2].lpszW, u"x");
}

TEST(EmulatedPhone, NewMessageEntersItsFolderWithItsRecipientsAtSaveChangesOnly) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    auto inbox = raw.OpenFolder(u"Inbox");
    {
        // This message is released without any change or save, and the count after the block shows
        // that merely creating it stored nothing.
        std::unique_ptr<IMessage> unused;
        ASSERT_EQ(inbox->CreateMessage(0, unused), S_OK);
        std::unique_ptr<IMAPITable> recipients;
        EXPECT_EQ(unused->GetRecipientTable(0, recipients), S_OK);  // new: an empty table
        SRowSet rows;
        EXPECT_EQ(recipients->QueryRows(10, 0, rows), S_OK);
        EXPECT_TRUE(rows.empty());
    }
    EXPECT_EQ(raw.Count(u"Inbox"), 0u);
    {
        // Changed but never saved: nothing stays.
        std::unique_ptr<IMessage> unsaved;
        ASSERT_EQ(inbox->CreateMessage(0, unsaved), S_OK);
        ASSERT_EQ(unsaved->SetProps({SPropValue::Text(PR_SUBJECT_W, u"y")}), S_OK);
        ASSERT_EQ(unsaved->ModifyRecipients(
                      MODRECIP_ADD, {{SPropValue::Text(PR_EMAIL_ADDRESS_W, u"+1")}}),
                  S_OK);
        // Checked once while the unsaved message is still open and again after its release, since
        // neither its properties nor its recipients may reach the folder early.
        EXPECT_EQ(raw.Count(u"Inbox"), 0u);
    }
    EXPECT_EQ(raw.Count(u"Inbox"), 0u);
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(inbox->CreateMessage(0, message), S_OK);
    ASSERT_EQ(message->SetProps({SPropValue::Text(PR_SUBJECT_W, u"x")}), S_OK);
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_ADD,
                                        {{SPropValue::Text(PR_EMAIL_ADDRESS_W, u"+1")},
                                         {SPropValue::Text(PR_EMAIL_ADDRESS_W, u"+2")}}),
              S_OK);
    // Still zero after the properties and two recipients are set: it is SaveChanges that makes the
    // message appear, together with its recipients.
    EXPECT_EQ(raw.Count(u"Inbox"), 0u);
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    EXPECT_EQ(raw.Count(u"Inbox"), 1u);
    std::unique_ptr<IMAPITable> recipients;
    ASSERT_EQ(message->GetRecipientTable(0, recipients), S_OK);
    uint32_t count = 0;
    EXPECT_EQ(recipients->GetRowCount(0, count), S_OK);
    EXPECT_EQ(count, 2u);
    // A stored message takes later changes at once; saving again stores no second copy.
    ASSERT_EQ(message->SetProps({SPropValue::Text(PR_SUBJECT_W, u"z")}), S_OK);
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    EXPECT_EQ(raw.Count(u"Inbox"), 1u);

    // A stored message without recipients answers differently from a new one: it gives
    // MAPI_E_NO_RECIPIENTS, where the unsaved message above gave an empty table. Code that reads
    // recipients has to accept both.
    std::unique_ptr<IMessage> bare;
    ASSERT_EQ(inbox->CreateMessage(0, bare), S_OK);
    ASSERT_EQ(bare->SetProps({SPropValue::Text(PR_SUBJECT_W, u"no recipients")}), S_OK);
    ASSERT_EQ(bare->SaveChanges(0), S_OK);
    EXPECT_EQ(raw.Count(u"Inbox"), 2u);
    EXPECT_EQ(bare->GetRecipientTable(0, recipients), MAPI_E_NO_RECIPIENTS);
}

TEST(EmulatedPhone, CreateFolderOpensAnExistingNameOnlyWhenAsked) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    auto inbox = raw.OpenFolder(u"Inbox");
    std::unique_ptr<IMAPIFolder> first, again, collision;
    ASSERT_EQ(inbox->CreateFolder(0, u"Family", nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, first), S_OK);
    // Folder names match without regard to case, so "family" opens the existing "Family". The
    // equal entry IDs and the single row in the hierarchy table below confirm that no second
    // folder was made.
    ASSERT_EQ(inbox->CreateFolder(0, u"family", nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, again), S_OK);
    // Without OPEN_IF_EXISTS the same name is refused.
    EXPECT_EQ(inbox->CreateFolder(0, u"Family", nullptr, MAPI_UNICODE, collision), MAPI_E_COLLISION);
    SPropValueArray a, b;
    ASSERT_EQ(first->GetProps({PR_ENTRYID}, 0, a), S_OK);
    ASSERT_EQ(again->GetProps({PR_ENTRYID}, 0, b), S_OK);
    EXPECT_EQ(a[0].bin, b[0].bin);
    std::unique_ptr<IMAPITable> hierarchy;
    ASSERT_EQ(inbox->GetHierarchyTable(0, hierarchy), S_OK);
    uint32_t count = 0;
    ASSERT_EQ(hierarchy->GetRowCount(0, count), S_OK);
    EXPECT_EQ(count, 1u);
}

TEST(EmulatedPhone, TablesShowRowsAddedLaterAndRewindToTheBeginning) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    raw.Add({.text = u"1", .dtime = TimeAt(1)});
    auto inbox = raw.OpenFolder(u"Inbox");
    std::unique_ptr<IMAPITable> table;
    ASSERT_EQ(inbox->GetContentsTable(0, table), S_OK);
    ASSERT_EQ(table->SetColumns({PR_SUBJECT_W}, 0), S_OK);
    SRowSet rows;
    ASSERT_EQ(table->QueryRows(10, 0, rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    // The table stays open and has already been read to its end. It is no snapshot: the next query
    // goes on from its position and returns just the new row.
    raw.Add({.text = u"2", .dtime = TimeAt(2)});
    ASSERT_EQ(table->QueryRows(10, 0, rows), S_OK);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].lpszW, u"2");
    // Going back to the beginning makes both rows readable again, the old one and the one added
    // later.
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    ASSERT_EQ(table->QueryRows(10, 0, rows), S_OK);
    EXPECT_EQ(rows.size(), 2u);
}

TEST(EmulatedPhone, FaultInjectionFailsExactlyTheNthCallFromNowOn) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    // RawPhone may already have made calls of this kind, so the total is compared as a difference.
    const int before = phone->Faults().Calls("IMsgStore::GetProps");
    // The count starts here, so the first call below passes, the second fails with the given code
    // and the third passes again: a fault fires once. The failed call is counted too, hence three
    // more calls at the end.
    phone->Faults().FailNth("IMsgStore::GetProps", 2, MAPI_E_NOT_ENOUGH_MEMORY);
    SPropValueArray v;
    EXPECT_EQ(raw.Store().GetProps({PR_DISPLAY_NAME_W}, 0, v), S_OK);
    EXPECT_EQ(raw.Store().GetProps({PR_DISPLAY_NAME_W}, 0, v), MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(raw.Store().GetProps({PR_DISPLAY_NAME_W}, 0, v), S_OK);
    EXPECT_EQ(phone->Faults().Calls("IMsgStore::GetProps"), before + 3);
}

TEST(EmulatedPhone, EveryChangeIsInTheFileWhenTheCallReturns) {
    TempDir dir;
    const std::string path = dir.File("phone.smsstore");
    auto phone = EmulatedPhone::OpenFile(path);
    ASSERT_TRUE(phone->IsUsable()) << phone->Error();
    {
        RawPhone raw(*phone);
        raw.Add({.folder = u"Inbox\\Family", .text = u"Grüße", .dtime = TimeAt(5),
                 .recipients = {{u"Ann", u"+49 1", 1}}});
    }
    // A second connection sees it while the first is still open.
    auto other = EmulatedPhone::OpenFile(path);
    ASSERT_TRUE(other->IsUsable()) << other->Error();
    RawPhone raw(*other);
    EXPECT_EQ(raw.Count(u"Inbox\\Family"), 1u);
    // A message in a subfolder does not count for the parent folder.
    EXPECT_EQ(raw.Count(u"Inbox"), 0u);
}

TEST(EmulatedPhone, AFileThatIsNoPhoneStoreCannotBeLoggedOnTo) {
    TempDir dir;
    WriteAll(dir.File("junk.smsstore"), "this is not a database at all, just some text bytes");
    // Three kinds of unusable path: a file with other content, a directory, and a file in a
    // directory that does not exist. OpenFile returns a phone object for each of them, and the
    // failure shows when logging on.
    for (const std::string& path : {dir.File("junk.smsstore"), dir.Path().string(),
                                    dir.File("missing-folder/phone.smsstore")}) {
        auto phone = EmulatedPhone::OpenFile(path);
        std::unique_ptr<IMAPISession> session;
        EXPECT_NE(phone->MAPILogonEx(0, nullptr, nullptr, 0, session), S_OK) << path;
        EXPECT_EQ(session, nullptr);
    }
    // The refused file keeps its bytes; it must not be replaced by a new store.
    EXPECT_EQ(ReadAll(dir.File("junk.smsstore")),
              "this is not a database at all, just some text bytes");
}

// The mode bits of a file, or -1 when it is not there.
int ModeOf(const std::string& path) {
    struct stat st {};
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A store file made by the phone is its owner's alone, as the PC database is, whatever the
// umask lets through; a file the user made keeps its mode.
TEST(EmulatedPhone, ANewStoreFileIsPrivateAndAnExistingOneKeepsItsMode) {
    TempDir dir;
    // Under this mask a file created in the usual way would end up as 0644, so a mode of 0600 has
    // to be the phone's own doing. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t oldMask = ::umask(022);
    // SQLite takes an empty file for a new database, so this one is usable as a store although the
    // phone did not create it.
    WriteAll(dir.File("empty.smsstore"), "");
    ::chmod(dir.File("empty.smsstore").c_str(), 0644);
    std::filesystem::create_symlink(dir.File("target.smsstore"), dir.File("link.smsstore"));
    const struct {
        std::string open, file;
        int mode;
    } cases[] = {
        {dir.File("new.smsstore"), dir.File("new.smsstore"), 0600},
        // A link to a file not there yet makes that file; the link stays.
        {dir.File("link.smsstore"), dir.File("target.smsstore"), 0600},
        {dir.File("empty.smsstore"), dir.File("empty.smsstore"), 0644},
    };
    for (const auto& c : cases) {
        {
            // The modes are read inside this block because SQLite normally removes the -wal and
            // -shm files when the last connection closes.
            auto phone = EmulatedPhone::OpenFile(c.open);
            ASSERT_TRUE(phone->IsUsable()) << c.open << ": " << phone->Error();
            RawPhone(*phone).Add({.text = u"hi", .dtime = TimeAt(1)});
            EXPECT_EQ(ModeOf(c.file), c.mode) << c.open;
            // The journal beside it holds the same messages, so it gets the same mode.
            for (const char* journal : {"-wal", "-shm"})
                EXPECT_EQ(ModeOf(c.file + journal), c.mode) << c.open << journal;
        }
        // Opening the store again must find the message and leave the mode as it was.
        auto again = EmulatedPhone::OpenFile(c.open);
        EXPECT_EQ(RawPhone(*again).Count(u"Inbox"), 1u) << c.open;
        EXPECT_EQ(ModeOf(c.file), c.mode) << c.open;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.smsstore")));
    ::umask(oldMask);
}

// The store counts its messages for a reader that wants to know whether its walk met them all:
// those in its own folders, reached or not, and those whose folder is gone.
TEST(EmulatedPhone, TheStoreCountsTheMessagesInItsFoldersAndThoseWithoutAFolder) {
    TempDir dir;
    const std::string path = dir.File("phone.smsstore");
    MakeStore(path);
    // The phone of MakeStore is closed by now, so the rows go straight into the file: three
    // messages in the Inbox of "SMS" and six in Sent Items of "ActiveSync".
    RunSql(path, InsertMessagesSql(3, StandardFolderIdSql("SMS", 2)) + ";" +
                     InsertMessagesSql(6, StandardFolderIdSql("ActiveSync", 4)));
    // This folder is its own parent, so no walk down from the standard folders reaches it. Its two
    // messages still belong to "SMS", which makes that store's count 3 + 2 = 5.
    AddSelfParentFolder(path, 2);
    AddUnfiledMessages(path, 4);
    auto phone = EmulatedPhone::OpenFile(path);
    std::unique_ptr<IMAPISession> session;
    ASSERT_EQ(phone->MAPILogonEx(0, nullptr, nullptr, 0, session), S_OK);
    std::unique_ptr<IMAPITable> stores;
    ASSERT_EQ(session->GetMsgStoresTable(0, stores), S_OK);
    SRowSet rows;
    ASSERT_EQ(stores->QueryRows(10, 0, rows), S_OK);
    const std::pair<std::u16string, int32_t> inFolders[] = {{u"ActiveSync", 6}, {u"SMS", 5}};
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(FindProp(rows[i], PR_DISPLAY_NAME_W)->lpszW, inFolders[i].first);
        std::unique_ptr<IMsgStore> store;
        ASSERT_EQ(session->OpenEntry(FindProp(rows[i], PR_ENTRYID)->bin, 0, store), S_OK);
        SPropValueArray v;
        ASSERT_EQ(store->GetProps({PR_UNFILED_CONTENT_COUNT, PR_CONTENT_COUNT}, 0, v), S_OK);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0].ulPropTag, PR_UNFILED_CONTENT_COUNT);
        // Both stores report the same four, because a message whose folder row is gone cannot be
        // assigned to either.
        EXPECT_EQ(v[0].l, 4);
        EXPECT_EQ(v[1].ulPropTag, PR_CONTENT_COUNT);
        EXPECT_EQ(v[1].l, inFolders[i].second);
    }
}

TEST(EmulatedPhone, FindRowMakesTheFirstMatchingRowTheNextOne) {
    auto phone = EmulatedPhone::InMemory();
    // The texts are 1 to 4, and the odd ones share the delivery time TimeAt(1). Message 3 goes
    // into the subfolder, which leaves the Inbox with 1, 2 and 4 and a single match.
    RawPhone raw(*phone);
    for (int i = 1; i <= 4; ++i)
        raw.Add({.folder = i == 3 ? u"Inbox\\Work" : u"Inbox",
                 .text = Utf8ToWide(std::to_string(i)), .dtime = TimeAt(i % 2)});
    auto inbox = raw.OpenFolder(u"Inbox");
    std::unique_ptr<IMAPITable> contents;
    ASSERT_EQ(inbox->GetContentsTable(0, contents), S_OK);
    ASSERT_EQ(contents->SetColumns({PR_SUBJECT_W}, 0), S_OK);
    // The search is by delivery time although the subject is the only column chosen: the property
    // searched for need not be a column.
    const SRestriction odd{RELOP_EQ, PR_MESSAGE_DELIVERY_TIME,
                           SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, TimeAt(1))};
    SRowSet rows;
    ASSERT_EQ(contents->FindRow(odd, BOOKMARK_BEGINNING, 0), S_OK);
    // Reading the row found moves the position on to message 2, where the next search starts.
    ASSERT_EQ(contents->QueryRows(1, 0, rows), S_OK);
    EXPECT_EQ(rows.at(0)[0].lpszW, u"1");
    // From the current row on: 3 lies in Inbox\Work, so no other row of the Inbox matches.
    EXPECT_EQ(contents->FindRow(odd, BOOKMARK_CURRENT, 0), MAPI_E_NOT_FOUND);
    ASSERT_EQ(contents->QueryRows(1, 0, rows), S_OK);
    EXPECT_EQ(rows.at(0)[0].lpszW, u"2");  // a failed search leaves the position

    // Tables without an index for the property search their rows in order.
    std::unique_ptr<IMAPITable> hierarchy;
    ASSERT_EQ(inbox->GetHierarchyTable(0, hierarchy), S_OK);
    ASSERT_EQ(hierarchy->FindRow({RELOP_EQ, PR_DISPLAY_NAME_W,
                                  SPropValue::Text(PR_DISPLAY_NAME_W, u"Work")},
                                 BOOKMARK_BEGINNING, 0),
              S_OK);
    EXPECT_EQ(hierarchy->FindRow({RELOP_EQ, PR_DISPLAY_NAME_W,
                                  SPropValue::Text(PR_DISPLAY_NAME_W, u"Home")},
                                 BOOKMARK_BEGINNING, 0),
              MAPI_E_NOT_FOUND);
}

// A batch keeps its saves from other programs until CommitBatch, keeps them all there, and
// loses them all, each message whole, when it cannot.
TEST(EmulatedPhone, ABatchCommitsItsSavesTogetherOrLosesThemTogether) {
    TempDir dir;
    const std::string path = dir.File("phone.smsstore");
    auto phone = EmulatedPhone::OpenFile(path);
    auto other = EmulatedPhone::OpenFile(path);  // another program on the same file
    // Both phones have the same file open throughout, so the watcher's counts show what has really
    // been committed.
    RawPhone raw(*phone), watcher(*other);
    raw.Add({.text = u"before", .dtime = TimeAt(1)});

    ASSERT_EQ(raw.Store().BeginBatch(0), S_OK);
    // The refused second call leaves the first batch open, as the saves and the commit below show.
    EXPECT_NE(raw.Store().BeginBatch(0), S_OK);  // one at a time
    raw.Add({.folder = u"Inbox\\New", .text = u"a", .dtime = TimeAt(2),
             .recipients = {{u"Ann", u"1", 1}}});
    raw.Add({.text = u"b", .dtime = TimeAt(3)});
    // "before" and "b" lie in the Inbox itself and "a" in its new subfolder, so the batch sees two
    // here while the watcher still sees one.
    EXPECT_EQ(raw.Count(u"Inbox"), 2u);  // the batch sees its own saves
    EXPECT_EQ(watcher.Count(u"Inbox"), 1u);
    ASSERT_EQ(raw.Store().CommitBatch(0), S_OK);
    EXPECT_EQ(watcher.Count(u"Inbox"), 2u);
    EXPECT_EQ(watcher.Count(u"Inbox\\New"), 1u);
    EXPECT_EQ(raw.Store().CommitBatch(0), S_OK);  // none open: nothing to do

    // A save that fails inside a batch leaves nothing of its message, and the rest stays.
    ASSERT_EQ(raw.Store().BeginBatch(0), S_OK);
    raw.Add({.text = u"c", .dtime = TimeAt(4)});
    {
        auto inbox = raw.OpenFolder(u"Inbox");
        std::unique_ptr<IMessage> message;
        ASSERT_EQ(inbox->CreateMessage(0, message), S_OK);
        ASSERT_EQ(message->SetProps({SPropValue::Text(PR_SUBJECT_W, u"half")}), S_OK);
        ASSERT_EQ(message->ModifyRecipients(
                      MODRECIP_ADD, {{SPropValue::Text(PR_EMAIL_ADDRESS_W, u"9")}}),
                  S_OK);
        // Armed right before the save it is meant for, so the save of "c" above does not use it
        // up.
        phone->Faults().FailNth("IMessage::SaveChanges", 1);
        EXPECT_NE(message->SaveChanges(0), S_OK);
    }
    ASSERT_EQ(raw.Store().CommitBatch(0), S_OK);
    // "before", "b" and "c": the failed message is absent, yet its failure did not take "c" with
    // it.
    EXPECT_EQ(watcher.Count(u"Inbox"), 3u);

    // A commit that fails loses the batch.
    ASSERT_EQ(raw.Store().BeginBatch(0), S_OK);
    raw.Add({.folder = u"Inbox\\Lost", .text = u"d", .dtime = TimeAt(5)});
    phone->Faults().FailNth("IMsgStore::CommitBatch", 1);
    // After a failed commit the batch is over, not open for another try. "d" is gone from this
    // phone's own view too, and the next message is stored without a batch.
    EXPECT_NE(raw.Store().CommitBatch(0), S_OK);
    EXPECT_EQ(raw.Count(u"Inbox"), 3u);
    raw.Add({.text = u"after", .dtime = TimeAt(6)});  // kept at once again
    // The fourth is "after". Had the lost batch still been open, the watcher would not see it.
    EXPECT_EQ(watcher.Count(u"Inbox"), 4u);
}

// SQLite itself may roll a transaction back (a full disk, an I/O error); the batch is then
// lost as a whole, and every later save of it and its commit fail instead of being kept alone.
TEST(EmulatedPhone, ABatchThatSqliteRolledBackIsLostAsAWhole) {
    TempDir dir;
    const std::string path = dir.File("phone.smsstore");
    { auto created = EmulatedPhone::OpenFile(path); }
    // RAISE(ROLLBACK) ends the whole transaction, not just the statement, as SQLite may do when
    // the disk is full. The condition limits it to one recipient address, so the test decides
    // which save sets it off. The phone is opened once before this so that the recipients table
    // exists.
    RunSql(path,
           "CREATE TRIGGER full BEFORE INSERT ON recipients WHEN new.address = 'full' BEGIN "
           "SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
    auto phone = EmulatedPhone::OpenFile(path);
    RawPhone raw(*phone);
    ASSERT_EQ(raw.Store().BeginBatch(0), S_OK);
    // This save succeeds within the batch, and the final count shows that it is lost with the
    // rest.
    raw.Add({.text = u"a", .dtime = TimeAt(1)});
    auto inbox = raw.OpenFolder(u"Inbox");
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(inbox->CreateMessage(0, message), S_OK);
    ASSERT_EQ(message->ModifyRecipients(MODRECIP_ADD,
                                        {{SPropValue::Text(PR_EMAIL_ADDRESS_W, u"full")}}),
              S_OK);
    EXPECT_NE(message->SaveChanges(0), S_OK);
    // Nothing is wrong with this message itself. After the rollback SQLite is back to committing
    // each statement by itself, so without a check this save would be kept alone, outside the
    // batch it belongs to.
    std::unique_ptr<IMessage> later;
    ASSERT_EQ(inbox->CreateMessage(0, later), S_OK);
    EXPECT_NE(later->SaveChanges(0), S_OK);
    // The commit has to fail as well, since success would tell the caller that the saves before
    // the rollback were kept. Compare the commit with no batch open, which returns S_OK.
    EXPECT_NE(raw.Store().CommitBatch(0), S_OK);
    EXPECT_EQ(raw.Count(u"Inbox"), 0u);
}

}  // namespace
}  // namespace parvox::test
