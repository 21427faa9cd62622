/*
 * Opens CSmsStore on emulated phones and checks how it finds its store, hands out folders and
 * answers the duplicate check. Standard folders belong to the store and come from
 * GetStandardFolder; OpenPath fills a handle that either points to one of those or owns a
 * subfolder. RawPhone puts folders and messages in without going through the code under test.
 * Since folders keep what they have read, several tests use a fresh CSmsStore, and faults are set
 * only after the steps that would use them up.
 */
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "phone_fixture.h"

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

using namespace mapi;

TEST(SmsStore, FindsTheStoreByNameIgnoringCase) {
    struct Case {
        std::vector<std::u16string> stores;
        bool open;
    };
    // The whole name has to match apart from case: sms is found for SMS, but SMS2 is not. A phone
    // without stores is no error, just a store that stays closed.
    const Case cases[] = {{{u"ActiveSync", u"sms"}, true},
                          {{u"SMS"}, true},
                          {{u"ActiveSync", u"SMS2"}, false},
                          {{}, false}};
    for (const Case& c : cases) {
        auto phone = EmulatedPhone::InMemory(PhoneSetup{c.stores});
        CSmsStore store(*phone, u"SMS");
        EXPECT_EQ(store.IsOpen(), c.open) << c.stores.size();
    }
}

TEST(SmsStore, LogonOrStoreFailuresLeaveTheStoreClosed) {
    for (const char* op : {"MAPILogonEx", "IMAPISession::GetMsgStoresTable",
                           "IMAPITable::SetColumns", "IMAPITable::QueryRows",
                           "IMAPISession::OpenEntry"}) {
        auto phone = EmulatedPhone::InMemory();
        // Has to be set before the store is constructed, because logging on and finding the store
        // happen in the constructor. A new phone for each call keeps one failure from reaching
        // into the next round.
        phone->Faults().FailNth(op, 1);
        CSmsStore store(*phone, u"SMS");
        EXPECT_FALSE(store.IsOpen()) << op;
    }
}

TEST(SmsStore, OnlyANegativeResultOfAStoresTableReadIsAFailure) {
    auto phone = EmulatedPhone::InMemory(PhoneSetup{{u"SMS"}});
    phone->Faults().WarnNth("IMAPITable::QueryRows", 1);  // the warning comes with the row
    CSmsStore store(*phone, u"SMS");
    EXPECT_TRUE(store.IsOpen());
}

TEST(SmsStore, StandardFoldersAreMadeOnceAndRetriedAfterAFailure) {
    auto phone = EmulatedPhone::InMemory();
    CSmsStore store(*phone, u"SMS");
    ASSERT_TRUE(store.IsOpen());
    phone->Faults().FailNth("IMsgStore::GetProps", 1);
    // The failed attempt gives null but is not remembered, so the same request succeeds on the
    // next line.
    EXPECT_EQ(store.GetStandardFolder(u"Inbox"), nullptr);
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    ASSERT_NE(inbox, nullptr);
    // Index and key lead to the same object, with Inbox at index 1; callers can compare standard
    // folders by pointer.
    EXPECT_EQ(store.GetStandardFolder(1), inbox);
    EXPECT_EQ(inbox->GetPath(), u"Inbox");
    for (size_t i = 0; i < kStandardFolderCount; ++i) {
        CSmsFolder* folder = store.GetStandardFolder(i);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->Name(), kFolderKeys[i]);
        EXPECT_EQ(folder->Parent(), nullptr);
    }
    EXPECT_EQ(store.GetStandardFolder(u"inbox"), nullptr);  // keys are exact here
}

TEST(SmsStore, OpenPathResolvesKeysIgnoringCaseAndCreatesSubfolders) {
    struct Case {
        std::u16string path;
        bool ok;
        bool isStandard;
        std::u16string name;  // of the folder reached
    };
    // The first part of a path must be a standard folder's key in any case; an unknown one such as
    // Junk fails, with or without a subfolder after it. Later parts are trimmed and created when
    // missing, and a blank one becomes NewFolder. Wastebox\Old\2010 therefore makes two folders
    // and reaches the inner one.
    const Case cases[] = {
        {u"inbox", true, true, u"Inbox"},
        {u"SENTEDBOX", true, true, u"Sentedbox"},
        {u"Inbox\\", true, false, u"NewFolder"},
        {u"Inbox\\  Family\t", true, false, u"Family"},
        {u"Wastebox\\Old\\2010", true, false, u"2010"},
        {u"Junk", false, false, u""},
        {u"Junk\\Family", false, false, u""},
        {u"", false, false, u""},
    };
    auto phone = EmulatedPhone::InMemory();
    CSmsStore store(*phone, u"SMS");
    for (const Case& c : cases) {
        FolderHandle handle;
        ASSERT_EQ(store.OpenPath(c.path, handle), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(handle.isStandard, c.isStandard);
        // The handle owns the folder only when it is a subfolder; a standard folder stays with the
        // store. The folder pointer is good for both, so callers need not look at owned.
        EXPECT_EQ(handle.owned != nullptr, !c.isStandard);
        EXPECT_EQ(handle.folder->Name(), c.name);
    }
    RawPhone raw(*phone);
    EXPECT_EQ(raw.Count(u"Inbox\\NewFolder"), 0u);
    // The subfolders are in the store: listing finds them with their full paths.
    const auto* inboxSubs = store.GetStandardFolder(u"Inbox")->GetSubfolders();
    ASSERT_NE(inboxSubs, nullptr);
    ASSERT_EQ(inboxSubs->size(), 2u);
    EXPECT_EQ((*inboxSubs)[0]->GetPath(), u"Inbox\\NewFolder");
    EXPECT_EQ((*inboxSubs)[1]->GetPath(), u"Inbox\\Family");
    const auto* wasteSubs = store.GetStandardFolder(u"Wastebox")->GetSubfolders();
    ASSERT_EQ(wasteSubs->size(), 1u);
    const auto* oldSubs = (*wasteSubs)[0]->GetSubfolders();
    ASSERT_EQ(oldSubs->size(), 1u);
    EXPECT_EQ((*oldSubs)[0]->GetPath(), u"Wastebox\\Old\\2010");
}

TEST(SmsStore, CreateSubfolderReusesAnExistingNameAndNamesBlankOnesNewFolder) {
    auto phone = EmulatedPhone::InMemory();
    CSmsStore store(*phone, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    auto a = inbox->CreateSubfolder(u"Work");
    // Names are trimmed before the search, so this finds Work instead of making a second folder.
    // The two results are separate objects with the same entry ID.
    auto b = inbox->CreateSubfolder(u" Work ");
    auto blank = inbox->CreateSubfolder(u"   ");
    ASSERT_TRUE(a && b && blank);
    EXPECT_EQ(a->EntryId(), b->EntryId());
    // Without this check, two empty IDs would also pass as equal.
    EXPECT_FALSE(a->EntryId().empty());
    EXPECT_EQ(blank->Name(), u"NewFolder");
    EXPECT_EQ(a->Parent(), nullptr);
    // Three calls, but just two folders: Work and NewFolder.
    EXPECT_EQ(inbox->GetSubfolders()->size(), 2u);
    phone->Faults().FailNth("IMAPIFolder::CreateFolder", 1);
    EXPECT_EQ(inbox->CreateSubfolder(u"Other"), nullptr);
}

TEST(SmsStore, AFailedHierarchyReadEndsTheSubfolderListEarlyAndAWarningDoesNot) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    for (const char16_t* path : {u"Inbox\\A", u"Inbox\\B", u"Inbox\\C"}) raw.OpenFolder(path);
    struct Case {
        bool warn;
        size_t listed;
        bool cutShort;
    };
    // Each case needs its own store, since the list read in the first case would otherwise be kept
    // for the second.
    for (const Case c : {Case{false, 1, true}, Case{true, 3, false}}) {
        CSmsStore store(*phone, u"SMS");
        CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
        // Set after the store is open, because finding it reads a table through QueryRows too. The
        // hierarchy is read row by row: a failure on the second read leaves A alone and marks the
        // list as cut short, while a warning there still gives A, B and C.
        if (c.warn)
            phone->Faults().WarnNth("IMAPITable::QueryRows", 2);
        else
            phone->Faults().FailNth("IMAPITable::QueryRows", 2);  // after the first row
        const CSmsFolder::Subfolders* subs = inbox->GetSubfolders();
        ASSERT_NE(subs, nullptr);
        EXPECT_EQ(subs->size(), c.listed);
        EXPECT_EQ(inbox->SubfoldersCutShort(), c.cutShort);
        EXPECT_EQ((*subs)[0]->GetPath(), u"Inbox\\A");
        EXPECT_EQ(inbox->GetSubfolders(), subs);  // kept, not read again
    }
}

TEST(SmsStore, ListsAndTablesAreBuiltOnce) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    raw.Add({.folder = u"Inbox\\Family", .dtime = TimeAt(1)});
    CSmsStore store(*phone, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    const int hierarchy = phone->Faults().Calls("IMAPIFolder::GetHierarchyTable");
    const int contents = phone->Faults().Calls("IMAPIFolder::GetContentsTable");
    EXPECT_EQ(inbox->GetSubfolders(), inbox->GetSubfolders());
    EXPECT_EQ(inbox->GetMessageList(), inbox->GetMessageList());
    // The message with this time lies in Inbox\Family, so the answer is false: the check covers
    // the folder itself and not its subfolders.
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(TimeAt(1)));
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(TimeAt(2)));
    EXPECT_EQ(phone->Faults().Calls("IMAPIFolder::GetHierarchyTable"), hierarchy + 1);
    // One contents table serves the message list and another the duplicate check; asking again for
    // either opens no more.
    EXPECT_EQ(phone->Faults().Calls("IMAPIFolder::GetContentsTable"), contents + 2);
}

TEST(SmsStore, DuplicateCheckMatchesDeliveryTimesAndNeverZero) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    raw.Add({.text = u"no time"});
    raw.Add({.text = u"timed", .dtime = TimeAt(60)});
    CSmsStore store(*phone, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    // The folder does hold a message without a delivery time, but a zero time must not match it,
    // or every message without a time would pass as a duplicate of it.
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(FileTime{}));
    EXPECT_TRUE(inbox->HasMessageDeliveredAt(TimeAt(60)));
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(TimeAt(61)));
    // The check is made per folder: the same time in Inbox does not count for Sentedbox.
    EXPECT_FALSE(store.GetStandardFolder(u"Sentedbox")->HasMessageDeliveredAt(TimeAt(60)));

    // Saved messages count at once, also when saved through another object for the folder.
    FolderHandle again;
    ASSERT_TRUE(store.OpenPath(u"INBOX", again));
    auto message = again.folder->CreateMessage();
    message->SetDeliveryTime(TimeAt(61));
    ASSERT_TRUE(message->Save());
    EXPECT_TRUE(inbox->HasMessageDeliveredAt(TimeAt(61)));

    // A new run reads the table afresh.
    raw.Add({.text = u"later", .dtime = TimeAt(62)});
    CSmsStore next(*phone, u"SMS");
    EXPECT_TRUE(next.GetStandardFolder(u"Inbox")->HasMessageDeliveredAt(TimeAt(62)));
}

// Each check is one look-up in the store, whatever the folder holds; nothing is kept between
// checks, so a failed look-up (answered false) is simply asked again next time.
TEST(SmsStore, DuplicateCheckIsOneLookUpPerCheckAndAFailedOneAnswersFalse) {
    auto phone = EmulatedPhone::InMemory();
    RawPhone raw(*phone);
    for (int i = 1; i <= 50; ++i) raw.Add({.dtime = TimeAt(i)});
    CSmsStore store(*phone, u"SMS");
    CSmsFolder* inbox = store.GetStandardFolder(u"Inbox");
    // Taken after the folder is fetched, so that opening the store does not add to the counts.
    const int finds = phone->Faults().Calls("IMAPITable::FindRow");
    const int queries = phone->Faults().Calls("IMAPITable::QueryRows");
    EXPECT_TRUE(inbox->HasMessageDeliveredAt(TimeAt(50)));
    EXPECT_TRUE(inbox->HasMessageDeliveredAt(TimeAt(1)));
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(TimeAt(51)));
    // A match at either end of the fifty messages and a miss cost one FindRow each, and the
    // unchanged QueryRows count shows that no rows are read through for it.
    EXPECT_EQ(phone->Faults().Calls("IMAPITable::FindRow"), finds + 3);
    EXPECT_EQ(phone->Faults().Calls("IMAPITable::QueryRows"), queries);

    phone->Faults().FailNth("IMAPITable::FindRow", 1);
    EXPECT_FALSE(inbox->HasMessageDeliveredAt(TimeAt(3)));
    EXPECT_TRUE(inbox->HasMessageDeliveredAt(TimeAt(3)));
}

}  // namespace
}  // namespace parvox::test
