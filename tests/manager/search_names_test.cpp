// What the search finds beyond a message's own rows: an MMS by the names of its attachments
// (kept by the index's triggers through every change of the parts, in any code page), and every
// message of an address by a name the database knows for that address, in the engine and in
// `parvox search`.
#include "cli/cli.h"
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/mms_parts.h"
#include "manager/formats/android_xml_import.h"
#include "tests/manager/search_fixture.h"

#include <sstream>

namespace parvox {
namespace {

using test::Keys;

constexpr const char* kOwner = "+4915100000000";
constexpr int64_t kT = 1699990100000;  // 2023-11-14 20:28:20 in Berlin, in milliseconds

// An mms element as the phone apps write it: its parts are (type, name, text or bytes).
struct Part {
    std::string type, name, content;
};
std::string MmsElement(int64_t date, int box, const std::string& from,
                       const std::vector<Part>& parts, const std::string& contactName = "null") {
    std::string xml = "<mms date=\"" + std::to_string(date) + "\" msg_box=\"" +
                      std::to_string(box) + "\" address=\"" + from +
                      "\" sub=\"null\" read=\"1\" contact_name=\"" + contactName +
                      "\"><parts>";
    int seq = 0;
    for (const Part& p : parts) {
        const bool text = p.type == "text/plain" || p.type == "application/smil";
        xml += "<part seq=\"" + std::to_string(seq++) + "\" ct=\"" + p.type + "\" name=\"" +
               p.name + "\" fn=\"null\" cid=\"&lt;" + p.name + "&gt;\" cl=\"" + p.name + "\" " +
               (text ? "text=\"" + p.content + "\"" : "data=\"" + p.content + "\"") + " />";
    }
    return xml + "</parts><addrs><addr address=\"" + from +
           "\" type=\"137\" charset=\"106\" /></addrs></mms>\n";
}

class SearchNames : public test::SearchDbTest {
protected:
    void ImportXml(const std::string& body) {
        const std::string xml =
            "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"1\">\n" +
            body + "</smses>\n";
        AndroidXmlImportOptions options;
        options.owner = kOwner;
        const Outcome o = ImportAndroidXml(db(), WriteFile("in.xml", xml), options);
        ASSERT_FALSE(o.error) << o.text;
    }
    // Finds before the index took in what the triggers recorded (read beside it) and after;
    // both must agree.
    Keys FindBothWays(const std::string& query) {
        const auto waiting = Find(query);
        EXPECT_TRUE(ApplySearchChanges(db()));
        const auto indexed = Find(query);
        EXPECT_EQ(waiting, indexed) << query;
        return std::holds_alternative<Keys>(indexed) ? std::get<Keys>(indexed) : Keys{0};
    }
    // The part rows of another program, which knows only the tables.
    void AddPart(int64_t partId, const char* msgId, const std::string& type,
                 const std::string& name) {
        Raw("insert into pvx_mms_part(PartID, MsgID, Ord, Seq, ContentType, Name, FileName, "
            "Charset, ContentId, ContentLocation, Attributes, FromText, Unreadable, Size, Digest) "
            "values(" + std::to_string(partId) + ", " + msgId + ", " + std::to_string(partId) +
            ", 0, '" + type + "', '" + name + "', '', '', '', '', '', 0, 0, 0, '')");
    }
};

TEST_F(SearchNames, AnMmsIsFoundByItsAttachmentsNames) {
    ImportXml(MmsElement(kT, 1, "+491701112233",
                         {{"application/smil", "smil.xml", "&lt;smil/&gt;"},
                          {"text/plain", "text_0.txt", "Das Foto vom Grillen"},
                          {"image/jpeg", "IMG_2041.jpg", "/9j/4AAQ"}},
                         "Jonas") +
              MmsElement(kT + 60000, 1, "+491745556677",
                         {{"text/x-vCard", "Lena Weber.vcf", "QkVHSU46VkNBUkQ="},
                          {"audio/amr", "voice_0001.amr", "IyFBTVIK"}}));
    struct Case {
        const char* query;
        Keys keys;  // newest first
    };
    const Case cases[] = {
        {"IMG_2041", {1}},      // the file name, as people type it
        {"img_2041.jpg", {1}},
        {"2041", {1}},
        {"grillen", {1}},       // the text as before
        {"jonas img", {1}},     // the sender and an attachment
        {"weber", {2}},
        {"voice_0001", {2}},
        {"vcf", {2}},
        {"smil", {}},           // the layout and the text part name nothing people see
        {"text_0", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindBothWays(c.query), c.keys) << c.query;
    ExpectIndexExact();

    // `parvox search` finds it the same way.
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(cli::Run({"--db", dir.File("db.smsdb"), "search", "IMG_2041"}, out, err, in), 0)
        << err.str();
    EXPECT_NE(out.str().find("\t1\t"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Found: 1\n"), std::string::npos) << out.str();

    // An edited text keeps the names; a deleted message takes them along.
    ASSERT_FALSE(SaveMessageText(db(), 1, "neuer Text"));
    EXPECT_EQ(FindBothWays("img_2041 neuer"), (Keys{1}));
    ASSERT_TRUE(DeleteMessages(db(), {1}).empty());
    EXPECT_EQ(FindBothWays("img_2041"), Keys{});
    ExpectIndexExact();
    ASSERT_TRUE(DeleteAllMessages(db()).empty());
    EXPECT_EQ(FindBothWays("weber"), Keys{});
    ExpectIndexExact();
}

// The names are UTF-8 whatever the code page: a windows-1252 archive finds "Zoë.jpg" by zoe, as
// it finds the texts.
TEST_F(SearchNames, AttachmentNamesFoldInAnyCodePage) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    EnsureSearchIndex(db());
    ASSERT_TRUE(HasSearchIndex(db()));
    ImportXml(MmsElement(kT, 1, "+1", {{"image/jpeg", "Zo\xC3\xAB am Strand.jpg", "/9j/"},
                                       {"image/png", "\xC5\x81\xC3\xB3" "d\xC5\xBA.png", "iVBO"}}));
    EXPECT_EQ(FindBothWays("zoe strand"), (Keys{1}));
    EXPECT_EQ(FindBothWays("lodz"), (Keys{1}));  // no windows-1252 letter, found all the same
    ExpectIndexExact();
    ASSERT_TRUE(SetCodePage("UTF-8"));
}

// Another program writes parts as the import does (pending, then given their message) or
// changes them: the index follows each change exactly, whichever of the index's and the MMS
// tables' triggers SQLite runs first when a message is renumbered.
TEST_F(SearchNames, TheIndexFollowsEveryChangeOfTheParts) {
    for (bool mmsTriggerNewest : {false, true}) {
        SCOPED_TRACE(mmsTriggerNewest ? "the MMS rekey trigger made last" : "as built");
        ASSERT_TRUE(DeleteAllMessages(db()).empty());
        if (mmsTriggerNewest) {
            const auto rows = SqliteQuery(
                db(), "select sql from sqlite_master where name = 'pvx_mms_message_rekey'");
            ASSERT_TRUE(rows && rows->size() == 1);
            Raw("drop trigger pvx_mms_message_rekey");
            Raw(GetText(rows->front(), "sql"));
        }
        const int64_t a = Insert("Inbox", "+1", "Ann", "picnic photos", "2023-11-14 20:00:00");
        const int64_t b = Insert("Inbox", "+2", "Bo", "more", "2023-11-14 21:00:00");
        const std::string sa = std::to_string(a), sb = std::to_string(b);
        AddPart(901, "NULL", "image/jpeg", "beach.jpg");  // pending: no message yet
        EXPECT_EQ(FindBothWays("beach"), Keys{});
        Raw("update pvx_mms_part set MsgID = " + sa + " where MsgID is null");
        EXPECT_EQ(FindBothWays("beach picnic"), (Keys{a}));
        AddPart(902, sa.c_str(), "text/plain", "text_0.txt");
        AddPart(903, sa.c_str(), "video/mp4", "clip.mp4");
        EXPECT_EQ(FindBothWays("clip"), (Keys{a}));
        EXPECT_EQ(FindBothWays("text_0"), Keys{});
        Raw("update pvx_mms_part set Name = 'dunes.jpg' where PartID = 901");
        EXPECT_EQ(FindBothWays("beach"), Keys{});
        EXPECT_EQ(FindBothWays("dunes"), (Keys{a}));
        Raw("update pvx_mms_part set ContentType = 'text/plain' where PartID = 903");
        EXPECT_EQ(FindBothWays("clip"), Keys{});
        Raw("update pvx_mms_part set MsgID = " + sb + " where PartID = 901");  // moved
        EXPECT_EQ(FindBothWays("dunes"), (Keys{b}));
        Raw("delete from pvx_mms_part where PartID = 901");
        EXPECT_EQ(FindBothWays("dunes"), Keys{});
        AddPart(904, sa.c_str(), "image/gif", "wave.gif");
        ExpectIndexExact();
        // Renumbered: the parts follow their message, and the entry holds their names.
        Raw("update SMSMsg set MsgID = 77 where MsgID = " + sa);
        EXPECT_EQ(Count("select count(*) from pvx_mms_part where MsgID = 77"), 3);
        EXPECT_EQ(FindBothWays("wave picnic"), (Keys{77}));
        ExpectIndexExact();
        Raw("delete from SMSMsg where MsgID = 77");
        EXPECT_EQ(FindBothWays("wave"), Keys{});
        EXPECT_EQ(Count("select count(*) from pvx_mms_part"), 0);
        ExpectIndexExact();
    }
}

TEST(MmsAttachmentTypes, TheSqlRuleIsTheProgramsRule) {
    CSqliteDb db;
    OpenDatabase(db, ":memory:");
    for (const char* type :
         {"image/jpeg", "text/plain", "TEXT/PLAIN", " text/plain ; charset=utf-8",
          "application/smil", "Application/SMIL;x=1", "text/x-vCard", "text/plainx", "",
          "\ttext/plain\r\n", "application/smil2"}) {
        int32_t sql = -1;
        ASSERT_EQ(SqliteQueryInt(db, "select " + MmsAttachmentTypeSql("?1"), sql,
                                 {CSqliteParam::Text(type)}),
                  0)
            << db.lastError;
        EXPECT_EQ(sql != 0, IsMmsAttachmentType(type)) << "'" << type << "'";
    }
}

// A name the database knows for an address finds the address's other messages, sent and
// received, with or without a name on their rows; a name of another address does not.
TEST_F(SearchNames, ANameFindsEveryMessageOfItsAddress) {
    const char* zoe = "+491760364364";
    Insert("Inbox", zoe, "Zo\xC3\xAB Martin", "hello there", "2023-01-01 10:00:00");     // 1
    Insert("Inbox", zoe, nullptr, "second visit", "2023-01-02 10:00:00");                // 2
    Insert("Sentedbox", kOwner, "Me", "see you", "2023-01-03 10:00:00", {{"", zoe}});    // 3
    Insert("Inbox", "+4917112345", "Mum", "zoe called", "2023-01-04 10:00:00");          // 4
    Insert("Inbox", "+4930123456", "Martina", "nothing", "2023-01-05 10:00:00");         // 5
    Insert("Inbox", "+4930123456", nullptr, "again", "2023-01-06 10:00:00");             // 6
    struct Case {
        const char* query;
        Keys keys;  // newest first
    };
    const Case cases[] = {
        {"zoe", {4, 3, 2, 1}},       // her messages, and a text that names her
        {"martin", {6, 5, 3, 2, 1}}, // Martina's too: a word matches as a prefix
        {"\"zoe martin\"", {3, 2, 1}},
        {"zoe visit", {2}},
        {"mum", {4}},
        {"364364 see", {3}},         // an address finds its messages as before
    };
    for (const Case& c : cases) EXPECT_EQ(FindBothWays(c.query), c.keys) << c.query;
    // A filter narrows the widened results as any others.
    const auto inbox = Find("zoe", {"Inbox", "", "", ""});
    ASSERT_TRUE(std::holds_alternative<Keys>(inbox));
    EXPECT_EQ(std::get<Keys>(inbox), (Keys{4, 2, 1}));

    // `parvox search zoe` finds her received message stored without a name.
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(cli::Run({"--db", dir.File("db.smsdb"), "search", "zoe"}, out, err, in), 0)
        << err.str();
    EXPECT_NE(out.str().find("\t2\tsecond visit"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Found: 4\n"), std::string::npos) << out.str();
}

// A word that matches many people is answered through the message tables, not the index's
// expression: the names widen it there too.
TEST_F(SearchNames, ANameOfManyPeopleFindsTheirOtherMessages) {
    for (int i = 0; i < 40; ++i) {
        const std::string address = "+49170" + std::to_string(1000 + i);
        const int day = i / 2 + 1;
        const std::string date = "2023-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        Insert("Inbox", address.c_str(), "Kim", "hi", (date + " 10:00:00").c_str());
        Insert("Inbox", address.c_str(), nullptr, "unnamed",
               (date + " 11:" + std::to_string(10 + i) + ":00").c_str());
    }
    Insert("Inbox", "+4930", "Jo", "kim is no name here", "2022-01-01 10:00:00");
    Insert("Inbox", "+4931", "Al", "someone else", "2022-01-02 10:00:00");
    Keys want;
    ASSERT_TRUE(SqliteForEachRow(db(),
                                 "select MsgID from SMSMsg where SendAddress <> '+4931' order by "
                                 "DTime desc, MsgID desc",
                                 {}, [&](const CSqliteRow& row) {
                                     want.push_back(GetInt64(row, "MsgID"));
                                     return true;
                                 }));
    ASSERT_EQ(want.size(), 81u);
    EXPECT_EQ(FindBothWays("kim"), want);
    EXPECT_EQ(FindBothWays("kim unnamed").size(), 40u);
}

}  // namespace
}  // namespace parvox
