// Phones for the tests: an in-memory emulated phone, and messages put into it through the
// messaging API directly (not through the engine under test).
#pragma once

#include "mobile/mapi/emulated_phone.h"
#include "platform/filetime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace parvox::test {

// Add stores the type as it stands in PR_RECIPIENT_TYPE, with no range check, so tests can also
// use values such as 0.
struct FixtureRecipient {
    std::u16string name;
    std::u16string address;
    int32_t type = 1;
};

struct FixtureMessage {
    std::u16string folder = u"Inbox";  // key, then backslash-separated subfolder names
    std::u16string text;
    // Add writes both times even when a test leaves them out, so a message made here has the two
    // properties, with a default-constructed FileTime in them.
    FileTime mtime;
    FileTime dtime;
    int32_t flags = 0;
    int32_t size = 0;
    // An empty optional leaves the property off the message; an empty string is stored as a
    // property with no text.
    std::optional<std::u16string> senderAddress;  // PR_SENDER_EMAIL_ADDRESS_W
    std::optional<std::u16string> senderName;     // PR_SENDER_NAME_W
    std::vector<FixtureRecipient> recipients;
};

// Keys are compared exactly, case included. Whatever matches none of the four names means the
// wastebasket, which is how "Wastebox" gets there; a misspelt key lands there too, without a
// failure.
inline uint32_t TagOfKey(const std::u16string& key) {
    using namespace mapi;
    if (key == u"Draft") return PR_CE_IPM_DRAFTS_ENTRYID;
    if (key == u"Inbox") return PR_CE_IPM_INBOX_ENTRYID;
    if (key == u"Outbox") return PR_IPM_OUTBOX_ENTRYID;
    if (key == u"Sentedbox") return PR_IPM_SENTMAIL_ENTRYID;
    return PR_IPM_WASTEBASKET_ENTRYID;
}

// Opens the store named "SMS" through a fresh session.
class RawPhone {
public:
    // The phone must have a store of that name, as the other methods dereference store_ without a
    // check. Only EXPECT can be used here, because ASSERT returns from the function and does not
    // compile in a constructor.
    explicit RawPhone(mapi::IMessagingSystem& phone) {
        using namespace mapi;
        EXPECT_EQ(phone.MAPILogonEx(0, nullptr, nullptr, 0, session_), S_OK);
        std::unique_ptr<IMAPITable> stores;
        EXPECT_EQ(session_->GetMsgStoresTable(0, stores), S_OK);
        SRowSet rows;
        EXPECT_EQ(stores->QueryRows(100, 0, rows), S_OK);
        for (const SRow& row : rows) {
            if (FindProp(row, PR_DISPLAY_NAME_W)->lpszW == u"SMS") {
                EXPECT_EQ(session_->OpenEntry(FindProp(row, PR_ENTRYID)->bin, 0, store_), S_OK);
            }
        }
    }

    // The part before the first backslash names a standard folder, found through its entry ID on
    // the store; each further part is a subfolder of the one before. Without a backslash slash is
    // npos, so substr takes the whole path and the loop is skipped.
    std::unique_ptr<mapi::IMAPIFolder> OpenFolder(const std::u16string& path) {
        using namespace mapi;
        const size_t slash = path.find(u'\\');
        SPropValueArray v;
        EXPECT_EQ(store_->GetProps({TagOfKey(path.substr(0, slash))}, 0, v), S_OK);
        std::unique_ptr<IMAPIFolder> folder;
        EXPECT_EQ(store_->OpenEntry(v[0].bin, 0, folder), S_OK);
        size_t start = slash;
        // For "Inbox\Family\Old" start is 5 and next is 12, so the name is the 6 characters from
        // 6, "Family"; then next is npos and the name is the rest, "Old".
        while (start != std::u16string::npos) {
            const size_t next = path.find(u'\\', start + 1);
            const std::u16string name = path.substr(start + 1, next == std::u16string::npos
                                                                   ? std::u16string::npos
                                                                   : next - start - 1);
            std::unique_ptr<IMAPIFolder> sub;
            // OPEN_IF_EXISTS lets several messages go to the same path. Missing subfolders are
            // created, also when the caller is Count.
            EXPECT_EQ(folder->CreateFolder(0, name, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, sub),
                      S_OK);
            folder = std::move(sub);
            start = next;
        }
        return folder;
    }

    // The message is stored by SaveChanges, so properties and recipients have to be set before it.
    // A failing ASSERT leaves this method only; the calling test goes on.
    void Add(const FixtureMessage& m) {
        using namespace mapi;
        auto folder = OpenFolder(m.folder);
        std::unique_ptr<IMessage> message;
        ASSERT_EQ(folder->CreateMessage(0, message), S_OK);
        SPropValueArray props = {SPropValue::Long(PR_MESSAGE_FLAGS, m.flags),
                                 SPropValue::Text(PR_SUBJECT_W, m.text),
                                 SPropValue::Time(PR_LAST_MODIFICATION_TIME, m.mtime),
                                 SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, m.dtime),
                                 SPropValue::Text(PR_MESSAGE_CLASS_W, u"IPM.SMStext"),
                                 SPropValue::Long(PR_MESSAGE_SIZE, m.size)};
        if (m.senderAddress)
            props.push_back(SPropValue::Text(PR_SENDER_EMAIL_ADDRESS_W, *m.senderAddress));
        if (m.senderName) props.push_back(SPropValue::Text(PR_SENDER_NAME_W, *m.senderName));
        ASSERT_EQ(message->SetProps(props), S_OK);
        if (!m.recipients.empty()) {
            ADRLIST list;
            for (const auto& r : m.recipients)
                list.push_back({SPropValue::Text(PR_EMAIL_ADDRESS_W, r.address),
                                SPropValue::Long(PR_RECIPIENT_TYPE, r.type),
                                SPropValue::Text(PR_DISPLAY_NAME_W, r.name)});
            ASSERT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
        }
        ASSERT_EQ(message->SaveChanges(0), S_OK);
    }

    // Number of messages directly in the folder.
    uint32_t Count(const std::u16string& path) {
        // The folder is a temporary that is gone after this statement, while the table is still
        // used below.
        std::unique_ptr<mapi::IMAPITable> table;
        EXPECT_EQ(OpenFolder(path)->GetContentsTable(0, table), mapi::S_OK);
        uint32_t n = 0;
        EXPECT_EQ(table->GetRowCount(0, n), mapi::S_OK);
        return n;
    }

    mapi::IMsgStore& Store() { return *store_; }

private:
    // Declared before store_ so that it is destroyed after it: the store is released while its
    // session still exists.
    std::unique_ptr<mapi::IMAPISession> session_;
    std::unique_ptr<mapi::IMsgStore> store_;
};

// A FILETIME a whole number of seconds after 2010-01-06 08:45:00 UTC.
inline FileTime TimeAt(int64_t secondsAfter) {
    return UnixSecondsToFileTime(1262767500 + secondsAfter);
}

}  // namespace parvox::test
