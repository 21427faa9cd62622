// What the window reads of the MMS on a page (their parts, groups and members) and the tree's
// contacts for MMS conversations, over backups written here element by element.
#include "manager/database/mms_schema.h"
#include "manager/database/page_mms.h"
#include "manager/database/tallies.h"
#include "manager/database/tree.h"
#include "manager/formats/android_xml_import.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/mms_xml.h"

#include <algorithm>

namespace parvox {
namespace {

using test::MmsElement;

constexpr const char* kOwner = "+4915100000000";
constexpr int64_t kT = 1699990100000;

class MmsPage : public test::DbTest {
protected:
    void Import(const std::string& elements) {
        AndroidXmlImportOptions options;
        options.owner = kOwner;
        const Outcome o = ImportAndroidXml(db(), WriteFile("in.xml", test::BackupXml(elements)),
                                           options);
        ASSERT_FALSE(o.error) << o.text;
    }
    // The first page of a folder or a contact.
    std::vector<PageMessage> Page(ViewMode mode, const std::string& what) {
        PaneSelection sel = mode == ViewMode::Contact ? PaneSelection(mode, what, {})
                                                      : PaneSelection(mode, {}, what);
        PageState state;
        EXPECT_FALSE(ShowFirstPage(db(), sel, state));
        PageLoad load = LoadPage(db(), sel, state);
        EXPECT_FALSE(load.failure);
        return load.messages;
    }
    // The tree's contacts by address (their labels are the names' business).
    std::vector<std::string> ContactAddresses() {
        Outcome failure;
        const auto tree = LoadTree(db(), &failure);
        EXPECT_TRUE(tree) << failure.text;
        std::vector<std::string> out;
        for (const auto& c : tree ? tree->contacts : std::vector<CSmsRecNameList>{})
            out.push_back(c.Address());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A group of three besides the owner: received with names, sent without, an unnamed group,
// a two-party MMS and an sms.
std::string Fixture() {
    return test::SmsElement(kT - 1000, "+111", "Ann", "an sms") +
           MmsElement(kT, 1, "+111~+222~+333", "Ann, Bob, Cem")
               .Data(0, "image/jpeg", "IMG_1.jpg", "jpegbytes")
               .Data(1, "text/x-vcard", "Bob.vcf", "BEGIN:VCARD")
               .Text(2, "pictures")
               .Addr("+111", 137).Addr("+222", 151).Addr("+333", 151).Addr(kOwner, 151)
               .Str() +
           MmsElement(kT + 1000, 2, "+111~+222~+333", "null")
               .Text(0, "thanks")
               .Addr("insert-address-token", 137).Addr("+111", 151).Addr("+222", 151)
               .Addr("+333", 151)
               .Str() +
           MmsElement(kT + 2000, 1, "+777~+888~+999", "null")
               .Text(0, "no names")
               .Addr("+777", 137).Addr("+888", 151).Addr("+999", 151).Addr(kOwner, 151)
               .Str() +
           MmsElement(kT + 3000, 1, "+222", "Bob")
               .Data(0, "audio/amr", "voice.amr", "amr")
               .Addr("+222", 137).Addr(kOwner, 151)
               .Str();
}

TEST_F(MmsPage, PartsGroupsAndMembersOfAPage) {
    Import(Fixture());
    const std::vector<PageMessage> page = Page(ViewMode::Folder, "Inbox%");
    ASSERT_EQ(page.size(), 4u);
    const auto mms = LoadPageMms(db(), page);
    ASSERT_TRUE(mms) << db().lastError;
    ASSERT_EQ(mms->size(), 4u);
    // The sms: nothing.
    EXPECT_FALSE((*mms)[0].IsMms());
    EXPECT_TRUE((*mms)[0].parts.empty());
    // The named group: every part in file order, the text's included; two attachments.
    const PageMms& named = (*mms)[1];
    ASSERT_EQ(named.parts.size(), 3u);
    EXPECT_EQ(named.parts[0].name, "IMG_1.jpg");
    EXPECT_EQ(named.parts[0].size, 9u);
    EXPECT_EQ(named.parts[0].digest.size(), 64u);
    EXPECT_EQ(AttachmentsOf(named.parts).size(), 2u);
    EXPECT_TRUE(named.group);
    EXPECT_EQ(named.members, "Ann<+111>, Bob<+222>, Cem<+333>, +4915100000000");
    // A group without names lists the addresses.
    EXPECT_TRUE((*mms)[2].group);
    EXPECT_EQ((*mms)[2].members, "+777, +888, +999, +4915100000000");
    // Two parties are no group.
    EXPECT_TRUE((*mms)[3].IsMms());
    EXPECT_FALSE((*mms)[3].group);
    EXPECT_TRUE((*mms)[3].members.empty());
    // The sent group message (Sent Items) is one too.
    const auto sent = LoadPageMms(db(), Page(ViewMode::Folder, "Sentedbox%"));
    ASSERT_TRUE(sent && sent->size() == 1u);
    EXPECT_TRUE((*sent)[0].group);
    EXPECT_EQ((*sent)[0].members, "+4915100000000, +111, +222, +333");
}

TEST_F(MmsPage, GroupMembersText) {
    auto rec = [](std::string sender, std::string address) {
        CSmsRec r;
        r.Sender = std::move(sender);
        r.SendAddress = std::move(address);
        return r;
    };
    auto to = [](std::string name, std::string address) {
        CSmsRecRecipient r;
        r.RecName = std::move(name);
        r.RecAddress = std::move(address);
        return r;
    };
    const struct {
        CSmsRec rec;
        CSmsRecRecipients recipients;
        std::string text;
    } cases[] = {
        {rec("Ann", "+1"), {to("Bob", "+2"), to("", "+3")}, "Ann<+1>, Bob<+2>, +3"},
        // Each address once, the first name it came with; a name that is the address is none.
        {rec("Ann", "+1"), {to("Ann again", "+1"), to("+2", "+2")}, "Ann<+1>, +2"},
        // No sender address (a sent message imported without the owner): the recipients.
        {rec("", ""), {to("Bob", "+2"), to("", "")}, "Bob<+2>"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupMembersText(c.rec, c.recipients), c.text) << c.text;
}

TEST_F(MmsPage, EveryMemberOfAnMmsConversationIsAContact) {
    Import(Fixture());
    // Each member of a group is a contact, the unnamed ones too (NameTable would fold them into
    // one name), while the owner (a sender of Sent Items) is none.
    const std::vector<std::string> expected = {"+111", "+222", "+333", "+777", "+888", "+999"};
    EXPECT_EQ(ContactAddresses(), expected);
    // And each one's conversation holds the group's message.
    for (const char* member : {"+777", "+888", "+999"}) {
        const auto page = Page(ViewMode::Contact, member);
        ASSERT_EQ(page.size(), 1u) << member;
        EXPECT_EQ(page[0].rec.Subject, "no names") << member;
    }
    // The same from the plain queries, without the tallies, the search index and the MMS tables.
    ASSERT_TRUE(test::DropOurObjects(db()));
    ASSERT_FALSE(HasTallies(db()));
    EXPECT_EQ(ContactAddresses(), expected);
}

}  // namespace
}  // namespace parvox
