// Hostile names on the whole road a message travels: an Android phone's XML backup imported on
// the PC, exported as a transfer file, imported into another database, restored on the phone,
// backed up there and imported again. Whatever a step changes in a name it says; what a step
// writes, the next one reads back whole.
#include "manager/database/document.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/formats/android_xml_import.h"
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/restore_task.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "platform/codepage.h"
#include "tests/manager/db_fixture.h"
#include "transfer/line_names.h"
#include "transfer/reader.h"

#include <algorithm>
#include <set>

namespace parvox {
namespace {

using namespace std::literals;

// The names of one message, as UTF-8 whatever the code page.
struct Names {
    std::string folder, senderName, senderAddress;
    std::vector<std::pair<std::string, std::string>> recipients;  // name, address
    friend bool operator==(const Names&, const Names&) = default;
};

std::ostream& operator<<(std::ostream& os, const Names& n) {
    os << n.folder << " from [" << n.senderName << "|" << n.senderAddress << "] to";
    for (const auto& [name, address] : n.recipients) os << " [" << name << "|" << address << "]";
    return os;
}

// The database's messages in delivery order.
std::vector<Names> DatabaseNames(CSqliteDb& db) {
    std::vector<Names> out;
    const auto messages = SqliteQuery(
        db, "select MsgID, Folder, Sender, SendAddress from SMSMsg order by DTime, MsgID");
    EXPECT_TRUE(messages) << db.lastError;
    if (!messages) return out;
    for (const auto& m : *messages) {
        Names n{AnsiToUtf8(GetText(m, "Folder")), AnsiToUtf8(GetText(m, "Sender")),
                AnsiToUtf8(GetText(m, "SendAddress")), {}};
        const auto recipients = SqliteQuery(
            db, "select RecName, RecAddress from MsgRec where MsgID = ? order by MsgRecID",
            {CSqliteParam::Int64(GetInt(m, "MsgID"))});
        EXPECT_TRUE(recipients) << db.lastError;
        for (const auto& r : *recipients)
            n.recipients.emplace_back(AnsiToUtf8(GetText(r, "RecName")),
                                      AnsiToUtf8(GetText(r, "RecAddress")));
        out.push_back(std::move(n));
    }
    return out;
}

// The phone's messages in delivery order.
std::vector<Names> PhoneNames(mapi::IMessagingSystem& phone) {
    std::vector<std::pair<uint64_t, Names>> timed;
    CSmsStore store(phone, u"SMS");
    EXPECT_TRUE(ForEachFolder(store, [&](CSmsFolder& folder) {
        CSmsMessageList* list = folder.GetMessageList();
        if (!list || !list->Reset()) return false;
        while (list->Next()) {
            CSmsMessage& m = *list->Current();
            Names n{WideToUtf8(folder.GetPath()), WideToUtf8(m.SenderName()),
                    WideToUtf8(m.SenderAddress()), {}};
            if (const CSmsMessage::Recipients* recipients = m.GetRecipients())
                for (const CSmsRecipient& r : *recipients)
                    n.recipients.emplace_back(WideToUtf8(r.name), WideToUtf8(r.address));
            timed.emplace_back(m.DeliveryTime().Ticks(), std::move(n));
        }
        return !list->Failed();
    }));
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Names> out;
    for (auto& [when, n] : timed) out.push_back(std::move(n));
    return out;
}

// An attribute value as an XML writer puts it.
std::string XmlAttribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '\n': out += "&#10;"; break;
            case '\0': out += "&#0;"; break;  // not XML's to carry: the import says so
            default: out += c;
        }
    }
    return out;
}

// A backup app's file: each contact writes to the phone, and the phone writes back, a minute
// apart (so every message is its own, in this order).
struct Contact {
    std::string_view name, address;  // UTF-8, as the Android phone holds them
};
std::string AndroidBackup(const std::vector<Contact>& contacts) {
    std::string xml = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses>\n";
    int64_t minute = 0;
    for (const Contact& c : contacts) {
        for (int type : {1, 2}) {
            xml += "<sms protocol=\"0\" address=\"" + XmlAttribute(c.address) + "\" date=\"" +
                   std::to_string((1241166600 + 60 * minute++) * 1000) + "\" type=\"" +
                   std::to_string(type) + "\" subject=\"null\" body=\"hi\" read=\"1\" " +
                   "status=\"-1\" contact_name=\"" + XmlAttribute(c.name) + "\" />\n";
        }
    }
    return xml + "</smses>\n";
}

// Every name a step changed is counted in that step's summary, the first few by name.
void ExpectChangesSaid(const std::vector<Names>& before, const std::vector<Names>& after,
                       const std::string& summary, const std::string& where) {
    ASSERT_EQ(before.size(), after.size()) << where << ": a message was lost";
    std::set<std::pair<std::string, std::string>> changes;
    auto compare = [&](const std::string& was, const std::string& now) {
        if (was != now) changes.emplace(was, now);
    };
    for (size_t i = 0; i < before.size(); ++i) {
        compare(before[i].senderName, after[i].senderName);
        compare(before[i].senderAddress, after[i].senderAddress);
        ASSERT_EQ(before[i].recipients.size(), after[i].recipients.size()) << where;
        for (size_t r = 0; r < before[i].recipients.size(); ++r) {
            compare(before[i].recipients[r].first, after[i].recipients[r].first);
            compare(before[i].recipients[r].second, after[i].recipients[r].second);
        }
    }
    if (changes.empty()) {
        EXPECT_EQ(summary.find("cannot carry"), std::string::npos) << where << ": " << summary;
        return;
    }
    const std::string count = " " + std::to_string(changes.size()) +
                              (changes.size() == 1 ? " name held" : " names held");
    EXPECT_NE(summary.find(count), std::string::npos) << where << ": " << summary;
    size_t named = 0;
    for (const auto& [was, now] : changes)
        named += summary.find("\"" + now + "\"") != std::string::npos;
    EXPECT_EQ(named, std::min<size_t>(changes.size(), LineNames::kShownNames))
        << where << ": " << summary;
}

class HostileNames : public test::DbTest {};

TEST_F(HostileNames, RoundTripLosesNothingWithoutSayingSo) {
    struct Case {
        Contact contact;
        // The recipient's name in the end: ";" stands for the code page's look-alike.
        const char* finalName;
        const char* finalName1252;  // where windows-1252 differs from UTF-8 besides ";"
    };
    const Case cases[] = {
        {{"Smith; John"sv, "+4915100000001"sv}, "Smith; John", nullptr},
        {{"Eve\" <+4990000666> 1;\"Mallory"sv, "+4990000666"sv},
         "Eve\" <+4990000666> 1;\"Mallory", nullptr},
        {{"<Ann> \"the boss\""sv, "+49 (0) 170 <1>"sv}, "<Ann> \"the boss\"", nullptr},
        {{"Line\nbreak"sv, "+4915100000004"sv}, "Line break", nullptr},
        {{"Nul\0byte"sv, "+4915100000005"sv}, "Nul\xEF\xBF\xBD" "byte", "Nul\x1A" "byte"},
        {{"\xE2\x80\xAE" "evil"sv, "+4915100000006"sv}, "\xE2\x80\xAE" "evil", "evil"},
        {{"Ann"sv, "+49;1\" <2"sv}, "Ann", nullptr},
    };
    std::vector<Contact> contacts;
    for (const Case& c : cases) contacts.push_back(c.contact);
    const std::string xml = dir.File("phone.xml");
    test::WriteAll(xml, AndroidBackup(contacts));

    struct CodePage {
        const char* name;
        const char* semicolon;  // its look-alike
        const char* xmlSummary;
    };
    const CodePage codePages[] = {
        {"UTF-8", "\xEF\xBC\x9B",
         "Import Succeeded. 14 messages added, 0 already stored. 2 line breaks in addresses and "
         "names became spaces. 2 unusable character references became U+FFFD."},
        {"windows-1252", ",",
         "Import Succeeded. 14 messages added, 0 already stored. 2 line breaks in addresses and "
         "names became spaces. 4 characters the code page cannot hold became its substitute. 2 "
         "unusable character references became U+FFFD."},
    };
    // The fixture's database takes the Android file; two more take the exported file and the
    // phone's backup.
    CZorbelDoc& pc = *doc;
    CZorbelDoc other(dir.File("b.smsdb")), again(dir.File("c.smsdb"));
    for (const CodePage& cp : codePages) {
        const std::string at = cp.name;
        ASSERT_TRUE(SetCodePage(cp.name));
        for (CZorbelDoc* d : {&pc, &other, &again}) ASSERT_TRUE(DeleteAllMessages(d->Db()).empty());

        // 1. The Android backup into the database; what it changed, it says.
        EXPECT_EQ(ImportAndroidXml(pc.Db(), xml), (Outcome{cp.xmlSummary, false})) << at;
        const std::vector<Names> inDatabase = DatabaseNames(pc.Db());
        ASSERT_EQ(inDatabase.size(), 2 * std::size(cases)) << at;

        // 2. Exported as a transfer file, 3. imported into another database: nothing left out,
        // and every name the export changed is said.
        const std::string pvx = dir.File(at + ".pvx");
        const Outcome exported = ExportDatabase(pc.Db(), pvx);
        ASSERT_FALSE(exported.error) << at << ": " << exported.text;
        EXPECT_EQ(ImportTransferFile(other.Db(), pvx).text, "Import Succeeded.") << at;
        const std::vector<Names> fromFile = DatabaseNames(other.Db());
        ExpectChangesSaid(inDatabase, fromFile, AnsiToUtf8(exported.text), at + ", export");
        for (size_t i = 0; i < std::size(cases) && fromFile.size() == inDatabase.size(); ++i) {
            std::string expected = cases[i].finalName1252 && at != "UTF-8"
                                       ? cases[i].finalName1252
                                       : cases[i].finalName;
            for (size_t p; (p = expected.find(';')) != std::string::npos;)
                expected.replace(p, 1, cp.semicolon);
            const Names& sent = fromFile[2 * i + 1];
            ASSERT_EQ(sent.recipients.size(), 1u) << at << " " << i;
            EXPECT_EQ(sent.recipients[0].first, expected) << at << " " << i;
        }

        // 4. Restored on a phone: every message, every name as the file holds it.
        auto phone = mapi::EmulatedPhone::InMemory();
        CRestoreTask restore(*phone, pvx);
        EXPECT_EQ(RunRestore(restore).text, "Restore Succeeded.") << at;
        EXPECT_EQ(PhoneNames(*phone), fromFile) << at;

        // 5. Backed up there: nothing more to change or say, and it reads back whole.
        const std::string bak = dir.File(at + ".bak");
        CBackupTask backup(*phone, CBackupTask::kTransferFile, bak, {1, 1, 1, 1, 1});
        EXPECT_EQ(RunBackup(backup).text, "Backup Succeeded.") << at;
        File f(bak, File::Mode::Read);
        uint32_t count = 0;
        ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid) << at;
        EXPECT_TRUE(CheckTransferRecords(f, count).Whole()) << at;
        EXPECT_EQ(ImportTransferFile(again.Db(), bak).text, "Import Succeeded.") << at;
        EXPECT_EQ(DatabaseNames(again.Db()), fromFile) << at;
    }
}

}  // namespace
}  // namespace parvox
