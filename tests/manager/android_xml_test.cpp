// The Android SMS backup XML and CSV forms end to end: the apps' kind of file read back through
// `parvox page`, a round trip to a new database, malformed files, the export checked by an
// independent XML parser (libxml2), CSV bytes, and the --format choices.
#include "cli/cli.h"
#include "manager/database/import.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/csv_export.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/utf16_bytes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

// Unix seconds, so 08:30 UTC. The XML holds milliseconds: this moment is date="1241166600000"
// there, and a message at kMay1 + 300 exports as 1241166900000.
constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// Falls back to the working directory when PARVOX_TEST_DATA is unset, so a run from the folder
// that holds data/ needs no setup.
std::string FixturePath() {
    const char* root = std::getenv("PARVOX_TEST_DATA");
    return std::string(root ? root : ".") + "/data/android_backup.xml";
}

// Drives the command line in-process on databases named per call inside one temporary folder.
// Tests pick a second database name to get an empty store beside the first. The streams hold the
// output of the latest Run alone, so a summary has to be checked before the next Run or Page
// replaces it.
class AndroidXml : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected listings hold local times: kMay1 must print as 10:30, not 08:30, whatever
        // zone the machine is in.
        test::UseBerlinTime();
        // The expected texts are UTF-8 bytes, such as the four-byte emoji, so the program has to
        // store and print in that code page.
        SetCodePage("UTF-8");
    }
    // Puts --db and the database path before the command, on its own copy of the arguments. The
    // result is the exit status: 0 for success, 1 for a failed operation and 2 for wrong usage, as
    // the tests below check it.
    int Run(std::vector<std::string> args, const std::string& db = "db.smsdb") {
        args.insert(args.begin(), {"--db", dir.File(db)});
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in);
    }
    std::string Page(const char* folder, const std::string& db = "db.smsdb") {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a string. A failing page command is reported
        // and the text it left is still compared.
        EXPECT_EQ(Run({"page", "--folder", folder}, db), 0) << err.str();
        return out.str();
    }
    // Every message of a database as "FOLDER|sender address|sender name|recipients|time|read|
    // text", sorted: what must survive a trip through the XML.
    std::vector<std::string> Messages(const std::string& db) {
        CZorbelDoc doc(dir.File(db));
        // Appending a backslash before searching for one makes the cut work with and without
        // subfolders: Inbox\Family and plain Inbox both give Inbox. Flags are reduced to bit 0, so
        // a message stored with flags 3 compares equal to one that came back with 1.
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
            // An sms element names only the other party. So a received message is compared without
            // its recipients, and any other without its sender's name; the sender's address stays
            // in both cases, which is why the importing side needs the right --owner.
            const bool received = folder == "Inbox";
            all.push_back(folder + "|" + GetText(row, "a") + "|" +
                          (received ? GetText(row, "n") : "") + "|" +
                          (received ? "" : GetText(row, "rc")) + "|" + GetText(row, "t") + "|" +
                          std::to_string(GetInt(row, "r")) + "|" + GetText(row, "s"));
        }
        // Sorting takes the stored order out of the comparison, so two databases match even when
        // their messages were numbered differently.
        std::sort(all.begin(), all.end());
        return all;
    }
    int32_t Count(const std::string& db, const std::string& sql) {
        CZorbelDoc doc(dir.File(db));
        // Starts at -1, a number count(*) cannot give, so a query that fails without setting it
        // cannot pass as an expected count of 0.
        int32_t n = -1;
        EXPECT_EQ(SqliteQueryInt(doc.Db(), sql, n), 0);
        return n;
    }

    test::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(AndroidXml, TheAppsFileReadsBackThroughPage) {
    // The fixture's nine messages are numbered 1 to 9 in file order. Those numbers show up in the
    // listings below, four in Inbox, one in Sentedbox, one in Draft and three in Outbox, so no
    // message is lost or listed twice.
    ASSERT_EQ(Run({"import", "--owner", "+49111", FixturePath()}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Import Succeeded. 9 messages added, 0 already stored. Among them 1 mms with 0 "
              "attachments. 1 unusable character reference became U+FFFD.\n");
    EXPECT_EQ(Page("Inbox"),
              "Page: 1/1\n"
              "Ann Smith<+4917012345> \t\t2009-05-01 10:30:00\t1\t"
              "Smile \xF0\x9F\x98\x80 & wave\\nsecond line\n"
              "<+4917055555> \t\t2009-05-01 10:31:00\t2\twho is this?\n"
              "Ann Smith<+4917012345> \t\t2009-05-01 10:37:00\t8\ta picture\n"
              "Ann Smith<+4917012345> \t\t2009-05-01 10:38:00\t9\tlast one\n");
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
    // Eight rows with flag 1 and one with null make up the nine: an unread message keeps a null
    // flag rather than 0, so a query on this column has to allow for null.
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg where msgflag = 1"), 8);
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg where msgflag is null"), 1);

    // The same file again adds nothing.
    ASSERT_EQ(Run({"import", "--owner", "+49111", FixturePath()}), 0) << err.str();
    // The 54 characters end right after "already stored. " (three pieces of 18). The notes that
    // follow are not compared here.
    EXPECT_EQ(out.str().substr(0, 54),
              "Import Succeeded. 0 messages added, 9 already stored. ");
    EXPECT_EQ(Count("db.smsdb", "select count(*) from smsmsg"), 9);
}

TEST_F(AndroidXml, RoundTripToANewDatabaseKeepsTheFourFolders) {
    // The five messages cover a subfolder, markup characters, quotes, a tab, CR LF, an emoji, an
    // empty sender name and the flags 0, 1 and 3. Each is something the XML has to escape, or that
    // the comparison has to reduce to what a phone keeps.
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
    // The owner's address is not in the XML, so it is given again here. Messages compares the
    // sender's address of sent messages, which was <+900> in the original.
    ASSERT_EQ(Run({"import", "--owner", "+900", dir.File("out.xml")}, "new.smsdb"), 0)
        << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 5 messages added, 0 already stored.\n");
    const auto before = Messages("db.smsdb");
    // Checked before the comparison, since two empty lists would also be equal.
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(Messages("new.smsdb"), before);
    EXPECT_EQ(Count("new.smsdb", "select count(*) from smsmsg where msgclass = 'IPM.SMStext'"), 5);
    // Only the top folders survive: the phone has no subfolders.
    EXPECT_EQ(Count("new.smsdb", "select count(*) from smsmsg where folder = 'Inbox'"), 2);

    // A sent message to two people is two messages on the phone.
    TransferBytes two;
    // Recipients are separated by a semicolon in the transfer form. The export has to write one
    // element for each, which the summary below shows as 1 message and 2 elements.
    AddMessage(two, "Sentedbox", kMay1 + 300, "\"Ann\" <+1> 1;\"Bo\" <+2> 1", "\"\" <+900>", "both");
    test::WriteAll(dir.File("two.pvx"), two.File(1));
    ASSERT_EQ(Run({"import", dir.File("two.pvx")}, "two.smsdb"), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("two.xml")}, "two.smsdb"), 0);
    EXPECT_EQ(out.str(), "Export Succeeded. 1 message written as 2 sms elements.\n");
}

// Elements of one message sent to n people, each address 100 KiB long.
std::string LongRecipients(int n) {
    std::string xml;
    // The elements share type, date and text, so the import joins them into one message, and the
    // leading number keeps the addresses apart, as a repeated one would count once. Ten addresses
    // come to 1,024,010 bytes, below 1 MiB (1,048,576); the eleventh brings 1,126,411 and passes
    // the limit.
    for (int i = 0; i < n; ++i)
        xml += "<sms type=\"2\" date=\"5\" body=\"b\" address=\"" + std::to_string(i) +
               std::string(100u << 10, '0') + "\" />\n";
    return xml;
}

// An sms element with the attributes the import reads.
std::string Sms(const std::string& address, const std::string& date, int type,
                const std::string& body, const std::string& name = "(Unknown)") {
    // Values go in unescaped, so a caller can pass references such as &#10; and have the reader
    // decode them. The date is text for the same reason: tests pass an empty one or "abc". The
    // default name "(Unknown)" is the backup's way to say there is none, and is stored as an empty
    // name.
    return "  <sms protocol=\"0\" address=\"" + address + "\" date=\"" + date + "\" type=\"" +
           std::to_string(type) + "\" body=\"" + body + "\" read=\"1\" contact_name=\"" + name +
           "\" />\n";
}

std::string Smses(const std::string& elements) {
    return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"0\">\n" +
           elements + "</smses>\n";
}

// Pins down when elements become one message: they must be neighbours, not received, and agree in
// type, date and text. It then checks that looking up stored messages uses the whole set of
// recipients, first with few messages and later with many that share date and text.
TEST_F(AndroidXml, AMessageToSeveralPeopleKeepsAllItsRecipients) {
    // Every message as "folder|text|recipient addresses", in the order stored.
    const auto stored = [&](const std::string& db) {
        // Reads the tables directly instead of through the page command, so the stored recipients
        // are seen with their names and in the order they were joined.
        CZorbelDoc doc(dir.File(db));
        const auto rows = SqliteQuery(
            doc.Db(),
            "select Folder || '|' || Subject || '|' || ifnull((select group_concat("
            "ifnull(RecName, '') || '<' || RecAddress || '>', ',') from MsgRec r "
            "where r.MsgID = m.MsgID), '') as x from SMSMsg m order by MsgID");
        std::vector<std::string> all;
        for (const CSqliteRow& row : *rows) all.push_back(GetText(row, "x"));
        return all;
    };
    struct Case {
        std::string elements;
        std::vector<std::string> messages;
    };
    // The same moment as kMay1, in milliseconds. The third case below uses 1241166600001 to show
    // that a single millisecond keeps two drafts apart.
    const std::string t = "1241166600000";
    // Near misses matter as much as joins here. Types 4 and 5 both land in Outbox, yet in the
    // second case the type 4 element stays alone while the two of type 5 become one message with
    // two recipients.
    const Case cases[] = {
        // One element per recipient, in file order, an address's repeats once.
        {Sms("+1", t, 2, "hi all", "Ann") + Sms("+2", t, 2, "hi all") + Sms("+1", t, 2, "hi all"),
         {"Sentedbox|hi all|Ann<+1>,<+2>"}},
        {Sms("+1", t, 4, "x") + Sms("+2", t, 5, "x") + Sms("+3", t, 5, "x"),
         {"Outbox|x|<+1>", "Outbox|x|<+2>,<+3>"}},
        {Sms("+1", t, 3, "x") + Sms("+2", "1241166600001", 3, "x"),
         {"Draft|x|<+1>", "Draft|x|<+2>"}},
        {Sms("+1", t, 2, "x") + Sms("+2", t, 2, "y"), {"Sentedbox|x|<+1>", "Sentedbox|y|<+2>"}},
        // Received messages are the senders' own, and an element without a date joins nothing.
        {Sms("+1", t, 1, "x") + Sms("+2", t, 1, "x"), {"Inbox|x|", "Inbox|x|"}},
        {Sms("+1", "", 2, "x") + Sms("+2", "", 2, "x"), {"Sentedbox|x|<+1>", "Sentedbox|x|<+2>"}},
        // Only neighbours are one message; a draft to nobody has no recipient.
        {Sms("+1", t, 2, "x") + Sms("+9", t, 1, "x") + Sms("+2", t, 2, "x"),
         {"Sentedbox|x|<+1>", "Inbox|x|", "Sentedbox|x|<+2>"}},
        {Sms("", t, 3, "x"), {"Draft|x|"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A database for each case, because a message left from an earlier case could otherwise be
        // found as already stored and change the counts.
        const std::string db = "m" + std::to_string(i) + ".smsdb";
        const std::string path = dir.File("m" + std::to_string(i++) + ".xml");
        test::WriteAll(path, Smses(c.elements));
        ASSERT_EQ(Run({"import", path}, db), 0) << err.str();
        EXPECT_EQ(stored(db), c.messages) << c.elements;
        // The same file again finds every message stored.
        ASSERT_EQ(Run({"import", path}, db), 0) << err.str();
        // The summary counts messages, not elements: the first case has three elements and reports
        // 1 already stored. The line also ends there for the case without dates, so the note about
        // missing dates goes only with messages that are added.
        EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, " +
                                 std::to_string(c.messages.size()) + " already stored.\n")
            << c.elements;
    }

    // A message counts as stored only with the same recipients, whatever their order.
    const std::string all = dir.File("all.xml");
    test::WriteAll(all, Smses(Sms("+1", t, 2, "x") + Sms("+2", t, 2, "x")));
    ASSERT_EQ(Run({"import", all}), 0);
    // These run in order against one database and build on each other. The reversed pair is the
    // stored message again; +1 alone and the three together are different recipient sets and are
    // added, although date and text are the same.
    const std::pair<std::string, std::string> later[] = {
        {Sms("+2", t, 2, "x") + Sms("+1", t, 2, "x"), "0 messages added, 1 already stored."},
        {Sms("+1", t, 2, "x"), "1 message added, 0 already stored."},
        {Sms("+1", t, 2, "x") + Sms("+2", t, 2, "x") + Sms("+3", t, 2, "x"),
         "1 message added, 0 already stored."},
    };
    for (const auto& [elements, summary] : later) {
        test::WriteAll(dir.File("later.xml"), Smses(elements));
        ASSERT_EQ(Run({"import", dir.File("later.xml")}), 0) << err.str();
        EXPECT_EQ(out.str(), "Import Succeeded. " + summary + "\n") << elements;
    }
    // Two recipients from the first file, one from the lone +1 and three from the last file. The
    // reversed pair must have left no rows behind.
    EXPECT_EQ(Count("db.smsdb", "select count(*) from msgrec"), 2 + 1 + 3);

    // Many stored messages of one key (drafts of one text without a date, each to someone
    // else): the same rule holds when they are looked up by recipient.
    std::string drafts;
    // Gives 40 undated drafts that differ only in their recipient, +0 to +39, with a received
    // message between each two. The received ones differ only in their date, 0 to 39, and these
    // count as readable dates, so exactly the 40 drafts are reported without one.
    for (int n = 0; n < 40; ++n)
        drafts += Sms("+" + std::to_string(n), "", 3, "ok") + Sms("+1", std::to_string(n), 1, "r");
    test::WriteAll(dir.File("drafts.xml"), Smses(drafts));
    ASSERT_EQ(Run({"import", dir.File("drafts.xml")}, "drafts.smsdb"), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 80 messages added, 0 already stored. 40 without a "
                         "readable date, stored without a time.\n");
    ASSERT_EQ(Run({"import", dir.File("drafts.xml")}, "drafts.smsdb"), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, 80 already stored.\n");
    // Only the pair of text and recipient decides here. In the second file +7 with "ok" is stored,
    // while +40 is new both with "x" and with "ok", giving 2 added and 1 stored. The additions
    // stay for the third file, which therefore uses +41.
    const std::pair<std::string, std::string> more[] = {
        {Sms("+7", "", 3, "ok"), "0 messages added, 1 already stored."},
        {Sms("+7", "", 3, "ok") + Sms("+40", "", 3, "x") + Sms("+40", "", 3, "ok"),
         "2 messages added, 1 already stored."},
        {Sms("+41", "", 3, "ok") + Sms("+x", "", 1, "x") + Sms("+3", "", 3, "ok"),
         "2 messages added, 1 already stored."},
    };
    for (const auto& [elements, summary] : more) {
        test::WriteAll(dir.File("more.xml"), Smses(elements));
        ASSERT_EQ(Run({"import", dir.File("more.xml")}, "drafts.smsdb"), 0) << err.str();
        // 18 is the length of "Import Succeeded. ". The comparison stops after the counts because
        // added drafts without a date bring a further note.
        EXPECT_EQ(out.str().substr(0, 18 + summary.size()), "Import Succeeded. " + summary)
            << elements;
    }
    // The same with a message to two people among many of one key.
    std::string apart;
    // The received message after each sent one is needed: without it the 40 sent elements, equal
    // in type, date and text, would be neighbours and become one message to 40 people.
    for (int n = 0; n < 40; ++n)
        apart += Sms("+" + std::to_string(n), t, 2, "x") + Sms("+1", std::to_string(n), 1, "r");
    test::WriteAll(dir.File("apart.xml"), Smses(apart));
    ASSERT_EQ(Run({"import", dir.File("apart.xml")}, "apart.smsdb"), 0) << err.str();
    // +0 and +1 each have this text at this time already, but in messages of their own. A message
    // to both is therefore new the first time and found the second time; matching on a single
    // recipient would wrongly report it as stored at once.
    test::WriteAll(dir.File("two.xml"), Smses(Sms("+0", t, 2, "x") + Sms("+1", t, 2, "x")));
    for (const char* summary :
         {"1 message added, 0 already stored.", "0 messages added, 1 already stored."}) {
        ASSERT_EQ(Run({"import", dir.File("two.xml")}, "apart.smsdb"), 0) << err.str();
        EXPECT_EQ(out.str(), "Import Succeeded. " + std::string(summary) + "\n");
    }
}

// One record of `parvox dump` with what a trip through an Android phone loses taken out, as
// docs/android.md lists it: the class, the modification time, flags other than read, the size,
// subfolders, the delivery time's ticks below a millisecond, the recipients of received messages
// and the recipient types, an address's repeats
// among one message's recipients, the owner's name as sender, and the line feed a phone backup
// puts at the end of a text. Nothing when the record is in Deleted Items (left out).
std::optional<std::string> PhoneTripForm(const std::string& line) {
    // One quoted JSON string, with its content as the only capture group. An escaped quote does
    // not end it, and escapes stay as written, so the code below works on the escaped form. Each
    // use adds exactly one group to the pattern around it.
    static const std::string str = R"re("((?:[^"\\]|\\.)*)")re";
    // The groups by number: 1 class, 2 folder, 3 delivery time, 4 flags, 5 the recipient list, 6
    // the whole sender, 7 its name, 8 its address, 9 the text. A null sender leaves 7 and 8 empty.
    // Adding a group here shifts the numbers used below.
    static const std::regex record(
        R"re(\{"class": )re" + str + R"re(, "folder": )re" + str +
        R"re(, "mtime": \[\d+, \d+\], "dtime": (\[\d+, \d+\]), "flags": (\d+), "size": \d+, )re"
        R"re("recipients": \[(.*)\], "sender": (null|\{"name": )re" + str + R"re(, "address": )re" +
        str + R"re(\}), "text": )re" + str + R"re(\})re");
    static const std::regex recipient(R"re(\{"name": )re" + str + R"re(, "address": )re" + str +
                                      R"re(, "type": \d+\})re");
    std::smatch m;
    // The whole line has to match, so a new or reordered field in the dump is reported as a
    // failure instead of being ignored by the comparison.
    EXPECT_TRUE(std::regex_match(line, m, record)) << line;
    if (m.empty()) return std::nullopt;
    // Cuts at the first backslash to keep the top folder. Without one, find gives npos and substr
    // keeps the whole name.
    const std::string folder = m[2].str().substr(0, m[2].str().find('\\'));
    if (folder == "Wastebox") return std::nullopt;
    const bool received = folder == "Inbox";
    uint64_t low = 0, high = 0;
    EXPECT_EQ(std::sscanf(m[3].str().c_str(), "[%lu, %lu]", &low, &high), 2) << line;
    // The dump lists the low word first. Integer division drops what a phone cannot keep: ticks
    // 10000 to 19999 all give 1. The result still counts from the FILETIME epoch, which does no
    // harm as both sides are reduced the same way.
    const uint64_t ms = ((high << 32) | low) / 10000;  // FILETIME ticks are 100 ns
    std::string form = folder + "|" + std::to_string(ms) + "|" +
                       std::to_string(std::stoul(m[4]) & 1) + "|";
    if (!received) {
        // A repeated address counts once, with the name of its first appearance. The order of the
        // others is kept, so a trip that reorders recipients fails the comparison.
        std::set<std::string> seen;
        const std::string list = m[5];
        for (std::sregex_iterator r(list.begin(), list.end(), recipient), end; r != end; ++r)
            if (seen.insert((*r)[2]).second) form += (*r)[1].str() + "<" + (*r)[2].str() + ">,";
    }
    form += "|" + (received ? m[7].str() : std::string()) + "<" + m[8].str() + ">|";
    std::string text = m[9];
    // The text is still escaped, so a line feed is the two characters \n. One at the end is
    // removed, but not after an escaped \r: "hi\n" becomes "hi", while "typed\r\n" keeps its CR
    // LF, as the export keeps it too.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\\n" &&
        (text.size() < 4 || text.substr(text.size() - 4, 2) != "\\r"))
        text.resize(text.size() - 2);
    return form + text;
}

// Sends generated phone messages through backup, import, XML export and import into a second
// database, then dumps both databases in the transfer form and compares them record by record.
// Whatever PhoneTripForm does not remove has to survive unchanged.
TEST_F(AndroidXml, APhonesMessagesGoToAndroidAndBackWithWhatTheReadmeSaysIsLost) {
    const std::string store = dir.File("phone.smsstore");
    ASSERT_EQ(Run({"phone", "--store", store, "seed", "--messages", "400"}), 0) << err.str();
    ASSERT_EQ(Run({"phone", "--store", store, "backup", dir.File("phone.bak")}), 0) << err.str();
    ASSERT_EQ(Run({"import", dir.File("phone.bak")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("android.xml")}), 0) << err.str();
    // The sender's address of sent messages is part of the compared form, so this has to be the
    // number those messages carry in the first database.
    ASSERT_EQ(Run({"import", "--owner", "+491701234567", dir.File("android.xml")}, "back.smsdb"), 0)
        << err.str();
    ASSERT_EQ(Run({"export", dir.File("before.pvx")}), 0) << err.str();
    ASSERT_EQ(Run({"export", dir.File("after.pvx")}, "back.smsdb"), 0) << err.str();
    const auto forms = [&](const std::string& pvx) {
        EXPECT_EQ(Run({"dump", pvx}), 0) << err.str();
        std::vector<std::string> all;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            if (auto form = PhoneTripForm(line)) all.push_back(*form);
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = forms(dir.File("before.pvx"));
    const auto after = forms(dir.File("after.pvx"));
    // A lower bound on the compared records: with too few left, or none, the equality below would
    // prove little. Not all 400 can be expected, since those in Deleted Items are taken out.
    EXPECT_GT(before.size(), 300u);
    EXPECT_EQ(after, before);
    // The phone has messages to several people, and they come back whole.
    const char* several =
        "select count(*) from SMSMsg m where (select count(distinct RecAddress) from MsgRec r "
        "where r.MsgID = m.MsgID) > 1";
    EXPECT_GT(Count("db.smsdb", several), 10);
    // The XML export leaves Deleted Items out by default, so the original count has to skip that
    // folder and its subfolders. Distinct addresses are counted, so a message naming one person
    // twice is not among them.
    EXPECT_EQ(Count("back.smsdb", several),
              Count("db.smsdb", std::string(several) + " and Folder not like 'Wastebox%'"));
}

TEST_F(AndroidXml, EverythingChangedOrLeftOutIsCounted) {
    // Six messages come from five sms elements directly under the root and the mms element; the
    // sms inside mms and the one inside other are the 2 skipped. Undated are "abc", "1e20",
    // 253402300800000 (the first millisecond of the year 10000) and the mms. The 3 line breaks are
    // one in the address and CR and LF in the name. The references in the comment and the CDATA
    // section are plain text there and are not counted.
    const std::string t = "1241166600000";
    const std::string path = dir.File("odd.xml");
    test::WriteAll(path,
                   Smses("<!-- kept as written: &#55357; -->\n"
                         "<![CDATA[&#0;]]>\n" +
                         Sms("+1", t, 1, "fine") + Sms("+1", "abc", 1, "a") +
                         Sms("+1", "1e20", 1, "b") + Sms("+1", "253402300800000", 1, "c") +
                         Sms("+4&#10;", t, 1, "lines", "Ann&#13;&#10;Smith") +
                         "<mms>" + Sms("+2", t, 1, "in an mms") + "</mms>\n<other>" +
                         Sms("+3", t, 1, "astray") + "</other>\n"));
    ASSERT_EQ(Run({"import", path}), 0) << err.str();
    // The bare mms element is a message all the same: no parts, no box, no date.
    EXPECT_EQ(out.str(),
              "Import Succeeded. 6 messages added, 0 already stored. Among them 1 mms with 0 "
              "attachments. Skipped: 2 sms not directly under smses. 1 mms without any part, "
              "stored with no text. 1 mms of an unknown msg_box stored by direction (Inbox or "
              "Sent Items). 4 without a readable date, stored without a time. 3 line breaks in "
              "addresses and names became spaces.\n");
    // Without a time means none at all: no time text and no time words.
    EXPECT_EQ(Count("db.smsdb", "select count(*) from SMSMsg where DTime is null and MTime is "
                                "null and ifnull(LWDTime, 0) = 0 and ifnull(HWDTime, 0) = 0"),
              4);
    // Each line break becomes one space of its own, so CR LF leaves two spaces in the name, and
    // the one ending the address stays as a trailing space.
    EXPECT_EQ(Count("db.smsdb", "select count(*) from SMSMsg where SendAddress = '+4 ' and "
                                "Sender = 'Ann  Smith'"),
              1);
    // A year past 9999, or a line break in a name, would make an export no reader accepts.
    ASSERT_EQ(Run({"export", dir.File("all.pvx")}), 0) << err.str();
    // Reading the export back into an empty database checks that the odd values were stored in a
    // form the transfer file can hold.
    ASSERT_EQ(Run({"import", dir.File("all.pvx")}, "copy.smsdb"), 0) << err.str();
    EXPECT_EQ(Count("copy.smsdb", "select count(*) from SMSMsg"), 6);
}

// The bytes of UTF-8 text as UTF-16, with or without a byte-order mark.
std::string AsUtf16(const std::string& utf8, bool bigEndian, bool mark) {
    // The mark is added as a character before the conversion, so it comes out in the same byte
    // order as the text: FF FE for little endian and FE FF for big endian.
    return test::Utf16Bytes((mark ? u"\uFEFF" : u"") + Utf8ToWide(utf8), bigEndian);
}

TEST_F(AndroidXml, AUtf16FileImportsLikeItsUtf8Twin) {
    ASSERT_EQ(Run({"import", "--owner", "+49111", FixturePath()}), 0) << err.str();
    const std::string summary = out.str();
    const auto messages = Messages("db.smsdb");
    std::string twin = test::ReadAll(FixturePath());
    // 16 is the length of encoding='UTF-8'. The declaration has to change along with the bytes, or
    // the file would name an encoding it is not in.
    twin.replace(twin.find("encoding='UTF-8'"), 16, "encoding='UTF-16'");
    // Without a mark the reader has to tell the byte order from the first bytes alone, so both
    // orders are tried with and without one.
    const std::pair<bool, bool> forms[] = {
        {false, true}, {true, true}, {false, false}, {true, false}};
    for (const auto& [big, mark] : forms) {
        const std::string name = std::string(big ? "be" : "le") + (mark ? "-bom" : "");
        test::WriteAll(dir.File(name + ".xml"), AsUtf16(twin, big, mark));
        ASSERT_EQ(Run({"import", "--owner", "+49111", dir.File(name + ".xml")}, name + ".smsdb"), 0)
            << name << ": " << err.str();
        EXPECT_EQ(out.str(), summary) << name;
        EXPECT_EQ(Messages(name + ".smsdb"), messages) << name;
    }
    // A malformed UTF-16 file still fails at its line.
    test::WriteAll(dir.File("bad.xml"),
                   AsUtf16("<smses>\n<sms type=\"1\" body=\"a < b\"/>\n</smses>\n", false, true));
    // The unescaped < stands in the second line. The same message as for UTF-8 shows that lines
    // are counted in characters, not in raw bytes.
    EXPECT_EQ(Run({"import", dir.File("bad.xml")}, "bad.smsdb"), 1);
    EXPECT_EQ(err.str(), "SMS Import Failed., line 2: not well-formed (invalid token)\n");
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
        // The apps never write a DTD; one could make a few bytes expand without bound.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE smses [\n<!ENTITY a \"aaaaaaaa\">\n]>\n<smses>\n"
         "<sms type=\"1\" body=\"&a;&a;\" />\n</smses>\n",
         "line 2: a document type declaration, which SMS backups never have"},
        {"<!DOCTYPE smses SYSTEM \"x.dtd\">\n<smses/>\n",
         "line 1: a document type declaration, which SMS backups never have"},
        {"<smses>\n<a><b><c><d><e><f><g>\n<h/></g></f></e></d></c></b></a>\n</smses>\n",
         "line 3: elements nested more than 8 levels deep"},
        // What the transfer format cannot carry is refused, so every export stays readable.
        {"<smses>\n" + sms + "<sms type=\"1\" body=\"" + std::string((16u << 20) + 1, 'x') +
             "\" />\n</smses>\n",
         "line 3: text longer than 16 MiB"},
        {"<smses>\n<sms type=\"1\" address=\"" + std::string(1u << 20, '1') + "\" />\n</smses>\n",
         "line 2: address and name longer than 1 MiB"},
        {"<smses>\n" + LongRecipients(11) + "</smses>\n", "line 12: recipients longer than 1 MiB"},
        {"<smses>\n<sms type=\"1\" body=\"" + std::string((64u << 20) + 1, 'x') +
             "\" />\n</smses>\n",
         "line 2: an element or text longer than 64 MiB"},
    };
    int i = 0;
    for (const auto& [xml, reason] : cases) {
        // The number in the name is the position in the list, counted from 0. The check after the
        // loop relies on it: bad1.xml is the second case.
        const std::string path = dir.File("bad" + std::to_string(i++) + ".xml");
        test::WriteAll(path, xml);
        EXPECT_EQ(Run({"import", path}), 1) << xml;
        EXPECT_EQ(err.str(), "SMS Import Failed., " + reason + "\n") << xml;
        EXPECT_EQ(out.str(), "");
        // Still the one message stored before the loop. Elements read ahead of the error must have
        // been taken back, in each round on the same database.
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
    // Stays false when libxml2 refuses the file or finds no root, so tests can also use it to show
    // that a file is not XML.
    bool ok = false;
    std::string root;
    // Kept as the text of the attribute, so that a wrong or missing number is seen as written.
    std::string count;
    // One map per child element of the root, of whatever name. The element's own name is kept
    // under "#element", a key no attribute can have, as an XML name cannot contain "#".
    std::vector<std::map<std::string, std::string>> sms;
};

ParsedXml ParseWithLibxml2(const std::string& path) {
    ParsedXml parsed;
    // xmlReadFile gives null for a file that is not well-formed. The options keep it off the
    // network and silence its error output, which matters as some tests hand it files that are not
    // XML on purpose.
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (!doc) return parsed;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    parsed.ok = root != nullptr;
    auto attr = [](xmlNodePtr node, const xmlChar* name) {
        // xmlGetProp returns a copy that the caller has to release, or null for an absent
        // attribute. Here absent and empty both become "", so a test for presence has to look into
        // the map with count or at.
        xmlChar* v = xmlGetProp(node, name);
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    if (root) {
        parsed.root = reinterpret_cast<const char*>(root->name);
        parsed.count = attr(root, BAD_CAST "count");
        for (xmlNodePtr n = root->children; n; n = n->next) {
            // The line breaks and spaces between the elements are text nodes in the tree and would
            // otherwise count as entries.
            if (n->type != XML_ELEMENT_NODE) continue;
            std::map<std::string, std::string> attrs;
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                attrs[reinterpret_cast<const char*>(a->name)] = attr(n, a->name);
            attrs["#element"] = reinterpret_cast<const char*>(n->name);
            parsed.sms.push_back(std::move(attrs));
        }
    }
    // Releases the whole tree, including the names read above; by now they have been copied into
    // strings.
    xmlFreeDoc(doc);
    return parsed;
}

// Fills a database with six messages that each take a different way through the exports: text that
// needs escaping, a subfolder with two recipients, a deleted message in each direction, an unknown
// folder and a draft without a delivery time. The tests rely on these counts, so a message added
// here changes their summaries.
class AndroidExport : public test::DbTest {
protected:
    void SetUp() override {
        // Comes first because db() and WriteFile, used below, are inherited from the base fixture.
        test::DbTest::SetUp();
        TransferBytes b;
        // Holds markup characters, quotes, CR LF, an emoji and the control character 1, which XML
        // 1.0 cannot hold even as a reference. It is the one character the XML export reports as
        // left out.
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
    // The Inbox message and the draft give one element each and the sent one gives two, so 3
    // messages become 4 elements. The 2 deleted ones and the 1 in an unknown folder complete the
    // six.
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
    // Keyed by text and address, because the message to two people gives two elements with the
    // same text that would overwrite each other under the text alone.
    std::map<std::string, std::map<std::string, std::string>> byBody;
    for (const auto& s : x.sms) {
        EXPECT_EQ(s.at("#element"), "sms");
        for (const char* name : {"protocol", "address", "date", "type", "subject", "body", "toa",
                                 "sc_toa", "service_center", "read", "status", "locked",
                                 "readable_date", "contact_name"})
            EXPECT_EQ(s.count(name), 1u) << name;
        byBody[s.at("body") + "|" + s.at("address")] = s;
    }
    // The control character is gone and the rest is intact. CR LF comes back only if it was
    // written as character references: a parser turns literal line breaks in an attribute value
    // into spaces.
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
    // The modification time, kMay1 + 300 seconds, in milliseconds.
    EXPECT_EQ(draft.at("date"), "1241166900000");

    // With Deleted Items, each goes by its direction.
    ASSERT_FALSE(ExportAndroidXml(db(), path, AndroidXmlExportOptions{true}).error);
    const ParsedXml all = ParseWithLibxml2(path);
    // The four from before and the two deleted ones. The message in the unknown folder stays out
    // even with this option.
    ASSERT_EQ(all.sms.size(), 6u);
    EXPECT_EQ(all.count, "6");
    for (const auto& s : all.sms) {
        if (s.at("body") == "deleted in") {
            EXPECT_EQ(s.at("type"), "1");
            // A received message gives its sender as the address, a sent one its recipient: +3
            // here and +4 below. The owner's +900 must appear in neither.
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
    // Without its recipients table the export fails while reading the messages, at a time when a
    // file of the chosen name already exists.
    Raw("drop table msgrec");
    const Outcome o = ExportAndroidXml(db(), path);
    EXPECT_TRUE(o.error);
    // The first 38 characters are the program's own words. The rest, the reason, is not compared.
    EXPECT_EQ(o.text.substr(0, 38), "No.1, Error occurred while exporting.,");
    EXPECT_EQ(test::ReadAll(path), "old");
    EXPECT_TRUE(ExportCsv(db(), path).error);
    EXPECT_EQ(test::ReadAll(path), "old");
}

TEST_F(AndroidExport, CsvRowsForASpreadsheet) {
    const std::string path = dir.File("out.csv");
    // Unlike the XML, the CSV holds one row for each message and leaves no folder out, so all six
    // are counted, including the deleted ones and the one in an unknown folder.
    EXPECT_EQ(ExportCsv(db(), path), (Outcome{"Export Succeeded. 6 messages written.", false}));
    // The byte-order mark is a literal of its own because the f of "folder" is a hexadecimal digit
    // and would be taken into the \xBF escape. Quotes inside a quoted field are doubled, and the
    // control character that XML loses is kept here.
    EXPECT_EQ(test::ReadAll(path),
              "\xEF\xBB\xBF" "folder,direction,time,address,name,recipients,text,attachments\r\n"
              "Elsewhere,received,2009-05-01T10:34:00+02:00,+5,Dee,,lost folder,\r\n"
              "Deleted Items,sent,2009-05-01T10:33:00+02:00,+900,Me,Cy <+4>,deleted out,\r\n"
              "Deleted Items,received,2009-05-01T10:32:00+02:00,+3,Bo,Me <+900>,deleted in,\r\n"
              "Sent Items\\Old,sent,2009-05-01T10:31:00+02:00,+900,Me,Ann <+1>; +2,to two,\r\n"
              "Inbox,received,2009-05-01T10:30:00+02:00,+1,Ann & Co,Me <+900>,"
              "\"a<b>\"\"c\"\"\r\nnul\x01 \xF0\x9F\x98\x80\",\r\n"
              // Newest first by delivery time; none (the draft) comes last.
              "Drafts,sent,2009-05-01T10:35:00+02:00,+900,Me,Ed <+6>,draft,\r\n");
    // A comma in a name or text is quoted.
    Raw("update smsmsg set sender = 'Smith, Ann' where sendaddress = '+1'");
    ASSERT_FALSE(ExportCsv(db(), path).error);
    EXPECT_NE(test::ReadAll(path).find(",+1,\"Smith, Ann\",Me <+900>,"), std::string::npos);
}

TEST_F(AndroidExport, WhatGoesToAPhoneOrASpreadsheet) {
    TransferBytes b;
    // A phone backup's text ends with the line feed the backup adds; one typed in the window
    // ends with CR LF.
    AddMessage(b, "Inbox", kMay1 + 400, "", "\"=HYPERLINK(A1)\" <+49 (170) 123-45>",
               "from the phone\n");
    AddMessage(b, "Sentedbox", kMay1 + 460, "\"@cmd\" <-1+2> 1", "\"\" <+900>", "typed\r\n");
    AddMessage(b, "Inbox", kMay1 + 520, "", "\"\" <+7>", "two\n\n");
    AddMessage(b, "Inbox", kMay1 + 580, "", "\"\" <+8>", "bad \xFF byte\n");
    // Both tables are emptied together, as recipients are tied to messages by MsgID. The fixture's
    // six messages would otherwise be in the counts and rows below.
    Raw("delete from smsmsg");
    Raw("delete from msgrec");
    ASSERT_FALSE(ImportTransferFile(db(), WriteFile("odd.pvx", b.File(4))).error);

    const std::string xml = dir.File("out.xml");
    EXPECT_EQ(ExportAndroidXml(db(), xml).text,
              "Export Succeeded. 4 messages written as 4 sms elements. 1 byte sequence invalid "
              "in the code page became U+FFFD.");
    // Keyed by address, which differs in the four messages. Just one line feed at the end is
    // dropped: "two\n\n" keeps one, and the CR LF of the typed text stays whole.
    std::map<std::string, std::string> bodies;
    for (const auto& sms : ParseWithLibxml2(xml).sms) bodies[sms.at("address")] = sms.at("body");
    EXPECT_EQ(bodies["+49 (170) 123-45"], "from the phone");
    EXPECT_EQ(bodies["-1+2"], "typed\r\n");
    EXPECT_EQ(bodies["+7"], "two\n");
    EXPECT_EQ(bodies["+8"], "bad \xEF\xBF\xBD byte");

    const std::string csv = dir.File("out.csv");
    EXPECT_EQ(ExportCsv(db(), csv).text,
              "Export Succeeded. 4 messages written. 1 byte sequence invalid in the code page "
              "became U+FFFD.");
    // A field that starts with = or @ gets an apostrophe in front, so that a spreadsheet shows it
    // as text instead of computing it. Phone numbers with a leading + stay as they are. Fields
    // with a line break are quoted.
    EXPECT_EQ(test::ReadAll(csv),
              "\xEF\xBB\xBF" "folder,direction,time,address,name,recipients,text,attachments\r\n"
              "Inbox,received,2009-05-01T10:39:40+02:00,+8,,,bad \xEF\xBF\xBD byte,\r\n"
              "Inbox,received,2009-05-01T10:38:40+02:00,+7,,,\"two\n\",\r\n"
              "Sent Items,sent,2009-05-01T10:37:40+02:00,+900,,'@cmd <-1+2>,\"typed\r\n\",\r\n"
              "Inbox,received,2009-05-01T10:36:40+02:00,+49 (170) 123-45,"
              "'=HYPERLINK(A1),,from the phone,\r\n");
}

TEST_F(AndroidXml, FormatsByOptionAndByName) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "", "\"Ann\" <+1>", "one");
    test::WriteAll(dir.File("in.pvx"), b.File(1));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0);

    // Without --format the name decides: *.xml is Android XML and *.csv CSV, letters in any
    // case, so that `import` reads back what `export` wrote; *.txt (exactly) is a text listing,
    // every other name a transfer file.
    struct NameCase {
        const char* name;
        const char* form;
    };
    // The edges of the rule: "list.TXT" is not a listing, since only the lower-case ending counts
    // there; "xml" has no dot and so no ending; in "a.csv.pvx" the last ending decides.
    for (const NameCase& c : {NameCase{"plain.xml", "xml"}, NameCase{"UP.XML", "xml"},
                              NameCase{"sheet.csv", "csv"}, NameCase{"SHEET.Csv", "csv"},
                              NameCase{"list.txt", "text"}, NameCase{"list.TXT", "transfer"},
                              NameCase{"x.pvx", "transfer"}, NameCase{"phone.bak", "transfer"},
                              NameCase{"xml", "transfer"}, NameCase{"a.csv.pvx", "transfer"}}) {
        const std::string path = dir.File(c.name);
        ASSERT_EQ(Run({"export", path}), 0) << c.name << ": " << err.str();
        const std::string bytes = test::ReadAll(path);
        // Made a string so that the comparisons below look at the characters and not at pointers.
        const std::string form = std::string(c.form);
        // Each file is tested for all of these forms and not only for its own, so one written in
        // the wrong form fails twice: where it should match and where it should not.
        EXPECT_EQ(ParseWithLibxml2(path).ok, form == "xml") << c.name;
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF" "folder,direction,", 0) == 0, form == "csv")
            << c.name;
        EXPECT_EQ(Run({"verify", path}) == 0, form == "transfer") << c.name;
        if (form == "text") {
            EXPECT_NE(bytes.find("one"), std::string::npos) << c.name;
        }
    }
    // The XML written under its own name goes back in through import (by the same name rule).
    ASSERT_EQ(Run({"import", dir.File("plain.xml")}, "back.smsdb"), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 1 message added, 0 already stored.\n");
    // --format decides over any name.
    ASSERT_EQ(Run({"export", "--format", "transfer", dir.File("t.xml")}), 0);
    ASSERT_EQ(Run({"verify", dir.File("t.xml")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format=csv", dir.File("c.xml")}), 0);
    EXPECT_EQ(test::ReadAll(dir.File("c.xml")).rfind("\xEF\xBB\xBF", 0), 0u);
    // The option is accepted without --format because the name already makes this an XML export.
    // With a name that means a transfer file it is a usage error, as the list further down shows.
    ASSERT_EQ(Run({"export", "--include-deleted", dir.File("all.xml")}), 0) << err.str();
    EXPECT_TRUE(ParseWithLibxml2(dir.File("all.xml")).ok);
    ASSERT_EQ(Run({"export", "--format", "text", dir.File("t.pvx")}), 0);
    EXPECT_NE(test::ReadAll(dir.File("t.pvx")).find("one"), std::string::npos);
    // The name suggests a transfer file, but the option made it a text listing, and verify judges
    // the content.
    EXPECT_EQ(Run({"verify", dir.File("t.pvx")}), 1);
    ASSERT_EQ(Run({"export", "--format=transfer", dir.File("x.txt")}), 0);
    ASSERT_EQ(Run({"verify", dir.File("x.txt")}), 0) << err.str();
    ASSERT_EQ(Run({"export", "--format", "xml", dir.File("phone.data")}), 0);
    EXPECT_TRUE(ParseWithLibxml2(dir.File("phone.data")).ok);

    // Importing: *.xml in any case is XML; --format decides over the name.
    test::WriteAll(dir.File("UP.XML"), test::ReadAll(dir.File("phone.data")));
    ASSERT_EQ(Run({"import", dir.File("UP.XML")}, "b.smsdb"), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 1 message added, 0 already stored.\n");
    // Reads the same bytes as UP.XML did, into the same database, so the message is found there.
    // Only the option makes this name readable as XML.
    ASSERT_EQ(Run({"import", "--format", "xml", dir.File("phone.data")}, "b.smsdb"), 0);
    EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, 1 already stored.\n");

    // Each of these has to be refused as wrong usage: an unknown format, --include-deleted with a
    // transfer file by name, by option and with CSV, a text listing as import, and --owner with a
    // transfer file.
    const std::vector<std::string> usage[] = {
        {"export", "--format", "odt", dir.File("a")},
        {"export", "--include-deleted", dir.File("a.pvx")},
        {"export", "--include-deleted", "--format", "transfer", dir.File("a.xml")},
        {"export", "--format", "csv", "--include-deleted", dir.File("a.csv")},
        {"import", "--format", "text", dir.File("in.pvx")},
        {"import", "--format", "transfer", "--owner", "+1", dir.File("in.pvx")},
    };
    for (const auto& args : usage) {
        // Status 2 sets these apart from an import or export that was tried and failed, which
        // gives 1.
        EXPECT_EQ(Run(args), 2) << args[1] << " " << args[2];
        EXPECT_EQ(err.str().substr(0, 8), "parvox: ");
    }
}

TEST_F(AndroidXml, ProgressCountsTheFileBytes) {
    CZorbelDoc doc(dir.File("db.smsdb"));
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    // Calls the import directly, with default options, since the callback cannot be passed through
    // Run.
    const Outcome o = ImportAndroidXml(doc.Db(), FixturePath(), {},
                                       [&](uint64_t done, uint64_t total) {
                                           calls.emplace_back(done, total);
                                       });
    ASSERT_FALSE(o.error) << o.text;
    ASSERT_FALSE(calls.empty());
    const uint64_t size = std::filesystem::file_size(FixturePath());
    // Only the last call is fixed: it has to report the full file size as both done and total, so
    // that a progress display ends at 100 percent. How many calls come before it is left open.
    EXPECT_EQ(calls.back(), std::make_pair(size, size));
}

}  // namespace
}  // namespace parvox
