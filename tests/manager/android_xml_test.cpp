// The Android SMS backup XML and CSV forms end to end: the apps' kind of file read back through
// `parvox page`, a round trip to a new database, malformed files, the export checked by an
// independent XML parser (libxml2), CSV bytes, and the --format choices.
#include "cli/cli.h"
#include "manager/database/android_xml_export.h"
#include "manager/database/android_xml_import.h"
#include "manager/database/csv_export.h"
#include "manager/database/import.h"
#include "tests/manager/db_fixture.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

std::string FixturePath() {
    const char* root = std::getenv("PARVOX_TEST_DATA");
    return std::string(root ? root : ".") + "/data/android_backup.xml";
}

class AndroidXml : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
    }
    int Run(std::vector<std::string> args, const std::string& db = "db.smsdb") {
        args.insert(args.begin(), {"--db", dir.File(db)});
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in);
    }
    std::string Page(const char* folder, const std::string& db = "db.smsdb") {
        EXPECT_EQ(Run({"page", "--folder", folder}, db), 0) << err.str();
        return out.str();
    }
    // Every message of a database as "FOLDER|sender address|sender name|recipients|time|read|
    // text", sorted: what must survive a trip through the XML.
    std::vector<std::string> Messages(const std::string& db) {
        CZorbelDoc doc(dir.File(db));
        const auto rows = SqliteQuery(
            doc.Db(),
            "select substr(Folder, 1, instr(Folder || '\\', '\\') - 1) as f, "
            "ifnull(SendAddress, '') as a, ifnull(Sender, '') as n, ifnull(DTime, '') as t, "
            "ifnull(MsgFlag, 0) & 1 as r, ifnull(Subject, '') as s, "
            "(select group_concat(ifnull(RecName, '') || '<' || ifnull(RecAddress, '') || '>') "
            " from MsgRec where MsgRec.MsgID = SMSMsg.MsgID) as rc from SMSMsg");
        EXPECT_TRUE(rows) << doc.Db().lastError;
        std::vector<std::string> all;
        for (const CSqliteRow& row : *rows) {
            const std::string folder = GetText(row, "f");
            const bool received = folder == "Inbox";
            all.push_back(folder + "|" + GetText(row, "a") + "|" +
                          (received ? GetText(row, "n") : "") + "|" +
                          (received ? "" : GetText(row, "rc")) + "|" + GetText(row, "t") + "|" +
                          std::to_string(GetInt(row, "r")) + "|" + GetText(row, "s"));
        }
        std::sort(all.begin(), all.end());
        return all;
    }
    int32_t Count(const std::string& db, const std::string& sql) {
        CZorbelDoc doc(dir.File(db));
        int32_t n = -1;
        EXPECT_EQ(SqliteQueryInt(doc.Db(), sql, n), 0);
        return n;
    }

    test::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(AndroidXml, TheAppsFileReadsBackThroughPage) {
    ASSERT_EQ(Run({"import", "--owner", "+49111", FixturePath()}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Import Succeeded. 8 messages added, 0 already stored. Skipped: 1 mms. "
              "1 unusable character reference became U+FFFD.\n");
    EXPECT_EQ(Page("Inbox"),
              "Page: 1/1\n"
              "Ann Smith<+4917012345> \t\t2009-05-01 10:30:00\t1\t"
              "Smile \xF0\x9F\x98\x80 & wave\\nsecond line\n"
              "<+4917055555> \t\t2009-05-01 10:31:00\t2\twho is this?\n"
              "Ann Smith<+4917012345> \t\t2009-05-01 10:38:00\t8\tlast one\n");
    EXPECT_EQ(Page("Sentedbox"),
              "Page: 1/1\n<+49111> \t\"Ann Smith\"<+4917012345>\t2009-05-01 10:32:00\t3\t"
              "Fish & chips <3\n");
    EXPECT_EQ(Page("Draft"),
              "Page: 1/1\n<+49111> \t\"Bo\"<+4917077777>\t2009-05-01 10:33:00\t4\tunfinished\n");
    EXPECT_EQ(Page("Outbox"),
              "Page: 1/1\n"
              "<+49111> \t\"Bo\"<+4917077777>\t2009-05-01 10:34:00\t5\twaiting\n"
              "<+49111> \t\"Bo\"<+4917077777>\t2009-05-01 10:35:00\t6\tdid not go\n"
              "<+49111> \t\"Bo\"<+4917077777>\t2009-05-01 10:36:00\t7\tqueued \xEF\xBF\xBD alone\n");
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg where msgflag = 1"), 7);
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg where msgflag is null"), 1);

    // The same file again adds nothing.
    ASSERT_EQ(Run({"import", "--owner", "+49111", FixturePath()}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, 56),
              "Import Succeeded. 0 messages added, 8 already stored. Sk");
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg"), 8);
}

TEST_F(AndroidXml, RoundTripToANewDatabaseKeepsTheFourFolders) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "hi & <b>\r\nbye \xF0\x9F\x98\x80", 1);
    AddMessage(b, "Inbox\\Family", kMay1 + 60, "\"Me\" <+900> 1", "\"\" <+5>", "unread \"q\"", 0);
    AddMessage(b, "Sentedbox", kMay1 + 120, "\"Ann\" <+1> 1", "\"\" <+900>", "reply\ttab", 3);
    AddMessage(b, "Draft", kMay1 + 180, "\"Bo\" <+2> 1", "\"\" <+900>", "later", 0);
    AddMessage(b, "Outbox", kMay1 + 240, "\"Cy\" <+3> 1", "\"\" <+900>", "queued", 1);
    test::WriteAll(dir.File("in.pvx"), b.File(5));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("out.xml")}), 0) << err.str();
    EXPECT_EQ(out.str(), "Export Succeeded. 5 messages written as 5 sms elements.\n");
    ASSERT_EQ(Run({"import", "--owner", "+900", dir.File("out.xml")}, "new.smsdb"), 0)
        << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 5 messages added, 0 already stored.\n");
    const auto before = Messages("db.smsdb");
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(Messages("new.smsdb"), before);
    EXPECT_EQ(Count("new.smsdb", "select count(*) from smsmsg where msgclass = 'IPM.SMStext'"), 5);
    // Only the top folders survive: the phone has no subfolders.
    EXPECT_EQ(Count("new.smsdb", "select count(*) from smsmsg where folder = 'Inbox'"), 2);

    // A sent message to two people is two messages on the phone.
    TransferBytes two;
    AddMessage(two, "Sentedbox", kMay1 + 300, "\"Ann\" <+1> 1;\"Bo\" <+2> 1", "\"\" <+900>", "both");
    test::WriteAll(dir.File("two.pvx"), two.File(1));
    ASSERT_EQ(Run({"import", dir.File("two.pvx")}, "two.smsdb"), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("two.xml")}, "two.smsdb"), 0);
    EXPECT_EQ(out.str(), "Export Succeeded. 1 message written as 2 sms elements.\n");
}

TEST_F(AndroidXml, MalformedFilesImportNothing) {
    // A message already stored stays, and nothing of the bad file joins it.
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "kept");
    test::WriteAll(dir.File("in.pvx"), b.File(1));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0);
    const std::string sms = "<sms address=\"+1\" date=\"1241166600000\" type=\"1\" body=\"x\" />\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1: no element found"},
        {"<smses>\n" + sms + sms + "<sms body=\"a < b\" />\n</smses>\n",
         "line 4: not well-formed (invalid token)"},
        {"<smses>\n" + sms + sms + "</smses>\n<smses/>\n", "line 5: junk after document element"},
        {"<smses>\n" + sms + "<sms type=\"1\">\n</smses>\n", "line 4: mismatched tag"},
        {"<smses>\n" + sms + sms, "line 4: no element found"},
        {"<smses>\n" + sms + "<sms body=\"&bogus;\" />\n</smses>\n", "line 3: undefined entity"},
        {"<html>\n" + sms + "</html>\n", "line 1: the root element is 'html', not 'smses'"},
        {"<smses>\n<sms body=\"a\xff\" type=\"1\" />\n</smses>\n", "line 2: not well-formed (invalid token)"},
    };
    int i = 0;
    for (const auto& [xml, reason] : cases) {
        const std::string path = dir.File("bad" + std::to_string(i++) + ".xml");
        test::WriteAll(path, xml);
        EXPECT_EQ(Run({"import", path}), 1) << xml;
        EXPECT_EQ(err.str(), "SMS Import Failed., " + reason + "\n") << xml;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg"), 1) << xml;
    }
    // The same bytes as a transfer file by --format are judged as one.
    EXPECT_EQ(Run({"import", "--format", "transfer", dir.File("bad1.xml")}), 1);
    EXPECT_EQ(err.str(), "File Validation Failed.\n");
    EXPECT_EQ(Run({"import", dir.File("missing.xml")}), 1);
    EXPECT_EQ(err.str(), "Cannot open file '" + dir.File("missing.xml") +
                             "': No such file or directory.\n");
}

// Attributes of every sms element of a file, read with libxml2, which has no part in the
// program: what a phone's parser would see.
struct ParsedXml {
    bool ok = false;
    std::string root;
    std::string count;
    std::vector<std::map<std::string, std::string>> sms;
};

ParsedXml ParseWithLibxml2(const std::string& path) {
    ParsedXml parsed;
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (!doc) return parsed;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    parsed.ok = root != nullptr;
    auto attr = [](xmlNodePtr node, const xmlChar* name) {
        xmlChar* v = xmlGetProp(node, name);
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    if (root) {
        parsed.root = reinterpret_cast<const char*>(root->name);
        parsed.count = attr(root, BAD_CAST "count");
        for (xmlNodePtr n = root->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            std::map<std::string, std::string> attrs;
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                attrs[reinterpret_cast<const char*>(a->name)] = attr(n, a->name);
            attrs["#element"] = reinterpret_cast<const char*>(n->name);
            parsed.sms.push_back(std::move(attrs));
        }
    }
    xmlFreeDoc(doc);
    return parsed;
}

class AndroidExport : public test::DbTest {
protected:
    void SetUp() override {
        test::DbTest::SetUp();
        TransferBytes b;
        AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann & Co\" <+1>",
                   std::string("a<b>\"c\"\r\nnul\x01 \xF0\x9F\x98\x80"), 1);
        AddMessage(b, "Sentedbox\\Old", kMay1 + 60, "\"Ann\" <+1> 1;\"\" <+2> 1", "\"Me\" <+900>", "to two", 0);
        AddMessage(b, "Wastebox", kMay1 + 120, "\"Me\" <+900> 1", "\"Bo\" <+3>", "deleted in", 1);
        AddMessage(b, "Wastebox", kMay1 + 180, "\"Cy\" <+4> 1", "\"Me\" <+900>", "deleted out", 1);
        AddMessage(b, "Elsewhere", kMay1 + 240, "", "\"Dee\" <+5>", "lost folder", 1);
        // No delivery time: the modification time stands in.
        b.Record("IPM.SMStext", "Draft", test::LowWordOf(kMay1 + 300),
                 test::HighWordOf(kMay1 + 300), 0, 0, 0, 5, "\"Ed\" <+6> 1", "\"Me\" <+900>",
                 "draft");
        const std::string path = WriteFile("in.pvx", b.File(6));
        ASSERT_FALSE(ImportTransferFile(db(), path).error);
    }
};

TEST_F(AndroidExport, AnIndependentParserReadsWhatWasWritten) {
    const std::string path = dir.File("out.xml");
    const Outcome o = ExportAndroidXml(db(), path);
    EXPECT_EQ(o, (Outcome{"Export Succeeded. 3 messages written as 4 sms elements. Left out: "
                          "2 in Deleted Items, 1 in no known folder. 1 character that XML "
                          "cannot carry left out.",
                          false}));
    const std::string bytes = test::ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 56), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const ParsedXml x = ParseWithLibxml2(path);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(x.root, "smses");
    EXPECT_EQ(x.count, "4");
    ASSERT_EQ(x.sms.size(), 4u);
    std::map<std::string, std::map<std::string, std::string>> byBody;
    for (const auto& s : x.sms) {
        EXPECT_EQ(s.at("#element"), "sms");
        for (const char* name : {"protocol", "address", "date", "type", "subject", "body", "toa",
                                 "sc_toa", "service_center", "read", "status", "locked",
                                 "readable_date", "contact_name"})
            EXPECT_EQ(s.count(name), 1u) << name;
        byBody[s.at("body") + "|" + s.at("address")] = s;
    }
    const auto& in = byBody.at("a<b>\"c\"\r\nnul \xF0\x9F\x98\x80|+1");
    EXPECT_EQ(in.at("type"), "1");
    EXPECT_EQ(in.at("contact_name"), "Ann & Co");
    EXPECT_EQ(in.at("date"), "1241166600000");
    EXPECT_EQ(in.at("readable_date"), "May 1, 2009 10:30:00 AM");
    EXPECT_EQ(in.at("read"), "1");
    const auto& ann = byBody.at("to two|+1");
    EXPECT_EQ(ann.at("type"), "2");
    EXPECT_EQ(ann.at("contact_name"), "Ann");
    EXPECT_EQ(ann.at("read"), "0");
    EXPECT_EQ(byBody.at("to two|+2").at("contact_name"), "(Unknown)");
    const auto& draft = byBody.at("draft|+6");
    EXPECT_EQ(draft.at("type"), "3");
    EXPECT_EQ(draft.at("date"), "1241166900000");

    // With Deleted Items, each goes by its direction.
    ASSERT_FALSE(ExportAndroidXml(db(), path, AndroidXmlExportOptions{true}).error);
    const ParsedXml all = ParseWithLibxml2(path);
    ASSERT_EQ(all.sms.size(), 6u);
    EXPECT_EQ(all.count, "6");
    for (const auto& s : all.sms) {
        if (s.at("body") == "deleted in") {
            EXPECT_EQ(s.at("type"), "1");
            EXPECT_EQ(s.at("address"), "+3");
        }
        if (s.at("body") == "deleted out") {
            EXPECT_EQ(s.at("type"), "2");
            EXPECT_EQ(s.at("address"), "+4");
        }
    }
}

TEST_F(AndroidExport, AFailedExportKeepsTheOldFile) {
    const std::string path = WriteFile("out.xml", "old");
    Raw("drop table msgrec");
    const Outcome o = ExportAndroidXml(db(), path);
    EXPECT_TRUE(o.error);
    EXPECT_EQ(o.text.substr(0, 38), "No.1, Error occurred while exporting.,");
    EXPECT_EQ(test::ReadAll(path), "old");
    EXPECT_TRUE(ExportCsv(db(), path).error);
    EXPECT_EQ(test::ReadAll(path), "old");
}

TEST_F(AndroidExport, CsvRowsForASpreadsheet) {
    const std::string path = dir.File("out.csv");
    EXPECT_EQ(ExportCsv(db(), path), (Outcome{"Export Succeeded. 6 messages written.", false}));
    EXPECT_EQ(test::ReadAll(path),
              "\xEF\xBB\xBF" "folder,direction,time,address,name,recipients,text\r\n"
              "Elsewhere,received,2009-05-01T10:34:00+02:00,+5,Dee,,lost folder\r\n"
              "Deleted Items,sent,2009-05-01T10:33:00+02:00,+900,Me,Cy <+4>,deleted out\r\n"
              "Deleted Items,received,2009-05-01T10:32:00+02:00,+3,Bo,Me <+900>,deleted in\r\n"
              "Sent Items\\Old,sent,2009-05-01T10:31:00+02:00,+900,Me,Ann <+1>; +2,to two\r\n"
              "Inbox,received,2009-05-01T10:30:00+02:00,+1,Ann & Co,Me <+900>,"
              "\"a<b>\"\"c\"\"\r\nnul\x01 \xF0\x9F\x98\x80\"\r\n"
              // Newest first by delivery time; none (the draft) comes last.
              "Drafts,sent,2009-05-01T10:35:00+02:00,+900,Me,Ed <+6>,draft\r\n");
    // A comma in a name or text is quoted.
    Raw("update smsmsg set sender = 'Smith, Ann' where sendaddress = '+1'");
    ASSERT_FALSE(ExportCsv(db(), path).error);
    EXPECT_NE(test::ReadAll(path).find(",+1,\"Smith, Ann\",Me <+900>,"), std::string::npos);
}

TEST_F(AndroidXml, FormatsByOptionAndByName) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "one");
    test::WriteAll(dir.File("in.pvx"), b.File(1));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0);

    // Without --format the old rule stands: *.txt is text, everything else a transfer file.
    ASSERT_EQ(Run({"export", dir.File("plain.xml")}), 0);
    ASSERT_EQ(Run({"verify", dir.File("plain.xml")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "text", dir.File("t.pvx")}), 0);
    EXPECT_NE(test::ReadAll(dir.File("t.pvx")).find("one"), std::string::npos);
    EXPECT_EQ(Run({"verify", dir.File("t.pvx")}), 1);
    ASSERT_EQ(Run({"export", "--format=transfer", dir.File("x.txt")}), 0);
    ASSERT_EQ(Run({"verify", dir.File("x.txt")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("phone.data")}), 0);
    EXPECT_TRUE(ParseWithLibxml2(dir.File("phone.data")).ok);

    // Importing: *.xml in any case is XML; --format decides over the name.
    test::WriteAll(dir.File("UP.XML"), test::ReadAll(dir.File("phone.data")));
    ASSERT_EQ(Run({"import", dir.File("UP.XML")}, "b.smsdb"), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 1 message added, 0 already stored.\n");
    ASSERT_EQ(Run({"import", "--format", "xml", dir.File("phone.data")}, "b.smsdb"), 0);
    EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, 1 already stored.\n");

    const std::vector<std::string> usage[] = {
        {"export", "--format", "pdf", dir.File("a")},
        {"export", "--include-deleted", dir.File("a.pvx")},
        {"export", "--format", "csv", "--include-deleted", dir.File("a.csv")},
        {"import", "--format", "text", dir.File("in.pvx")},
        {"import", "--format", "transfer", "--owner", "+1", dir.File("in.pvx")},
    };
    for (const auto& args : usage) {
        EXPECT_EQ(Run(args), 2) << args[1] << " " << args[2];
        EXPECT_EQ(err.str().substr(0, 8), "parvox: ");
    }
}

TEST_F(AndroidXml, ProgressCountsTheFileBytes) {
    CZorbelDoc doc(dir.File("db.smsdb"));
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    const Outcome o = ImportAndroidXml(doc.Db(), FixturePath(), {},
                                       [&](uint64_t done, uint64_t total) {
                                           calls.emplace_back(done, total);
                                       });
    ASSERT_FALSE(o.error) << o.text;
    ASSERT_FALSE(calls.empty());
    const uint64_t size = std::filesystem::file_size(FixturePath());
    EXPECT_EQ(calls.back(), std::make_pair(size, size));
}

}  // namespace
}  // namespace parvox
