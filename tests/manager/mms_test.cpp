// MMS end to end: the mms elements of an Android backup stored with every part, found again on
// a second import, deleted without a trace, given back byte for byte by the XML export (read by
// libxml2, an independent parser), counted by the exports that cannot carry them, listed and
// saved by `parvox`, and hostile files refused or defused. Fixtures are written here attribute
// by attribute, with a base64 encoder of the test's own.
#include "cli/cli.h"
#include "manager/database/edits.h"
#include "manager/database/export.h"
#include "manager/database/mms_check.h"
#include "manager/database/mms_parts.h"
#include "manager/database/side_check.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "tests/manager/db_fixture.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

namespace parvox {
namespace {

namespace fs = std::filesystem;

// The number given to the import as the phone's own. It takes the place of "insert-address-token"
// in the stored senders and recipients.
constexpr const char* kOwner = "+4915100000000";

// The test's own base64 (RFC 4648), apart from the program's.
std::string B64(std::string_view bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Takes three bytes at a time into 24 bits and writes them as four 6-bit letters; one or two
    // bytes may be left for the branches below.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would otherwise widen to a
        // negative number and spoil the other bits.
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        out += {a[v >> 18], a[v >> 12 & 63], a[v >> 6 & 63], a[v & 63]};
    }
    // One byte left gives two letters and two "=", for example "x" (0x78) gives "eA=="; two bytes
    // left give three letters and one "=".
    if (bytes.size() - i == 1) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += {a[v >> 18], a[v >> 12 & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
        out += {a[v >> 18], a[v >> 12 & 63], a[v >> 6 & 63], '='};
    }
    return out;
}

// Decodes what the exports write, apart from the program's own decoder. It reports no errors, so
// it suits only text expected to be valid.
std::string Unb64(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int have = 0;
    for (char c : text) {
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the string's terminating zero, so a zero character has to be ruled out
        // first.
        const char* at = c ? std::strchr(a, c) : nullptr;
        // Skips padding, line breaks and whatever else is not a base64 letter.
        if (!at) continue;
        bits = bits << 6 | uint32_t(at - a);
        // have counts the bits not yet written. For "eA==" it goes from 6 to 12, the byte 0x78 is
        // written, and the 4 bits that remain are dropped. Older bits stay in the variable and are
        // masked off.
        if ((have += 6) >= 8) {
            have -= 8;
            out += char(bits >> have & 0xFF);
        }
    }
    return out;
}

// Escapes a text for an attribute value. Line breaks and tabs are written as character references
// because an XML parser turns the literal characters into spaces there.
std::string Esc(std::string_view v) {
    std::string out;
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '\t': out += "&#9;"; break;
            default: out += c;
        }
    }
    return out;
}

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on each run and a
// failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
}

// One mms element, written as the apps write it.
class MmsXml {
public:
    // Fills in the attributes the tests seldom care about; "null" is how the format writes a
    // missing value. The date goes in as given, in milliseconds or seconds, and several addresses
    // are joined by "~" with their names in the same order.
    MmsXml(int64_t date, int box, std::string address, std::string names = "null") {
        Attr("date", std::to_string(date)).Attr("ct_t", "application/vnd.wap.multipart.related");
        Attr("msg_box", std::to_string(box)).Attr("address", address).Attr("sub", "null");
        Attr("read", "1").Attr("m_type", box == 1 ? "132" : "128").Attr("contact_name", names);
    }
    // Sets the attribute (again, when the constructor gave it).
    MmsXml& Attr(const std::string& name, const std::string& value) {
        // Replacing in place keeps each name once, since an attribute given twice would make the
        // XML not well-formed.
        for (auto& [n, v] : attrs_) {
            if (n == name) {
                v = value;
                return *this;
            }
        }
        attrs_.emplace_back(name, value);
        return *this;
    }
    // A text part has no name of its own, only the cl value, so the tests see it under a name such
    // as text_0.txt.
    MmsXml& Text(int seq, const std::string& text) {
        return Part("seq=\"" + std::to_string(seq) + "\" ct=\"text/plain\" name=\"null\" "
                    "chset=\"106\" cd=\"null\" fn=\"null\" cid=\"&lt;text_" + std::to_string(seq) +
                    "&gt;\" cl=\"text_" + std::to_string(seq) + ".txt\" ctt_s=\"null\" "
                    "ctt_t=\"null\" text=\"" + Esc(text) + "\"");
    }
    // The name is used for name, cid and cl alike. The content type goes in without escaping, so
    // it must hold no character special to XML.
    MmsXml& Data(int seq, const std::string& type, const std::string& name,
                 const std::string& bytes) {
        return Part("seq=\"" + std::to_string(seq) + "\" ct=\"" + type + "\" name=\"" + Esc(name) +
                    "\" chset=\"null\" cd=\"null\" fn=\"null\" cid=\"&lt;" + Esc(name) +
                    "&gt;\" cl=\"" + Esc(name) + "\" ctt_s=\"null\" ctt_t=\"null\" text=\"null\" "
                    "data=\"" + B64(bytes) + "\"");
    }
    // Takes the attributes as raw text, so the caller escapes the values. This is what lets a test
    // leave out the data or write base64 that is not valid.
    MmsXml& Part(const std::string& attributes) {
        parts_ += "      <part " + attributes + " />\n";
        return *this;
    }
    // The types used here are 137 for the sender, 151, 130 and 129 for to, cc and bcc recipients;
    // the import keeps other numbers for the export only.
    MmsXml& Addr(const std::string& address, int type) {
        addrs_ += "      <addr address=\"" + Esc(address) + "\" type=\"" + std::to_string(type) +
                  "\" charset=\"106\" />\n";
        return *this;
    }
    // Parts and addrs come out in the order they were added. The element has six lines of its own
    // plus one for each part and addr without raw line breaks; the tests that expect an XML line
    // number in an error depend on this layout.
    std::string Str() const {
        std::string attrs;
        for (const auto& [n, v] : attrs_) attrs += " " + n + "=\"" + Esc(v) + "\"";
        return "  <mms" + attrs + ">\n    <parts>\n" + parts_ + "    </parts>\n    <addrs>\n" +
               addrs_ + "    </addrs>\n  </mms>\n";
    }

private:
    std::vector<std::pair<std::string, std::string>> attrs_;
    std::string parts_, addrs_;
};

std::string Smses(const std::string& body) {
    return "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"1\">\n" +
           body + "</smses>\n";
}

// Without the environment variable the sample is looked for under the current directory.
std::string SamplePath() {
    const char* root = std::getenv("PARVOX_TEST_DATA");
    return std::string(root ? root : ".") + "/data/android_mms_sample.xml";
}

// In milliseconds, so adding 1000 gives the next second; tests space their messages this way to
// tell them apart and fix their order.
constexpr int64_t kT = 1699990100000;  // 2023-11-14 20:28:20 in Berlin

// Works on one database from two sides: Run calls the command line on the file by name, while the
// other helpers use the fixture's open connection to that same file. Checks made after Run
// therefore see what the command committed.
class Mms : public test::DbTest {
protected:
    int Run(std::vector<std::string> args, const std::string& db = "db.smsdb") {
        args.insert(args.begin(), {"--db", dir.File(db)});
        // Emptied before each call, so out and err hold the text of the last command alone.
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in);
    }
    // Imports the elements inside a root element; a text that starts with "<?xml" is the whole
    // file as it stands.
    Outcome Import(const std::string& xml, AndroidXmlImportOptions options = {}) {
        // An owner is filled in unless the caller gave one, so the options of a limit test need
        // set nothing but the limit.
        if (options.owner.empty()) options.owner = kOwner;
        const bool whole = xml.rfind("<?xml", 0) == 0;
        return ImportAndroidXml(db(), WriteFile("in.xml", whole ? xml : Smses(xml)), options);
    }
    // The bytes of a message's parts, "type:name=bytes" in order.
    std::vector<std::string> Parts(int32_t msgId) {
        std::vector<std::string> found;
        const auto parts = ListMmsParts(db(), msgId);
        EXPECT_TRUE(parts) << db().lastError;
        // A failed listing counts as a test failure above and then as no parts, so the helper
        // returns instead of reading a missing value.
        for (const MmsPart& p : parts ? *parts : std::vector<MmsPart>{}) {
            std::string bytes;
            // The bytes arrive piece by piece, and returning true asks for the next piece.
            EXPECT_TRUE(ReadMmsPart(db(), p.partId, [&](std::string_view c) {
                bytes.append(c);
                return true;
            }));
            // The recorded size must match the bytes read; a part stored empty passes with 0 on
            // both sides.
            EXPECT_EQ(bytes.size(), p.size);
            found.push_back(p.contentType + ":" + MmsPartName(p) + "=" + bytes);
        }
        return found;
    }
    // The column v of every row, joined by ";".
    std::string Rows(const std::string& sql) {
        std::string all;
        EXPECT_TRUE(SqliteForEachRow(db(), sql, {}, [&](const CSqliteRow& row) {
            all += (all.empty() ? "" : ";") + GetText(row, "v");
            return true;
        })) << db().lastError;
        return all;
    }
    // With reread the bytes of each part are read and their digest compared; without it, changed
    // bytes show only when their number no longer matches the recorded size.
    MmsIntegrity Integrity(bool reread = true) {
        const auto r = CheckMmsIntegrity(db(), reread);
        EXPECT_TRUE(r) << db().lastError;
        return r ? *r : MmsIntegrity{};
    }
    // Rows of the MMS tables, all four.
    int32_t MmsRows() {
        return Count("select (select count(*) from pvx_mms) + (select count(*) from pvx_mms_addr) + "
                     "(select count(*) from pvx_mms_part) + (select count(*) from pvx_mms_chunk)");
    }

    // Written by Run and read by the tests after it.
    std::ostringstream out, err;
};

// Takes the sample through import, page listing and reading of the parts, then imports it again.
TEST_F(Mms, TheSampleBackupKeepsEveryMessageAndEveryPart) {
    ASSERT_EQ(Run({"import", "--owner", kOwner, SamplePath()}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Import Succeeded. 6 messages added, 0 already stored. Among them 4 mms with 4 "
              "attachments. 1 attachment unreadable, stored empty.\n");
    ASSERT_EQ(Run({"page", "--folder", "Inbox"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Page: 1/1\n"
              "Jonas Richter<+491701112233> \t\t2023-11-14 20:26:40\t1\tKommst du heute Abend?\n"
              "Jonas Richter<+491701112233> \t\"Mia Krause\"<+491745556677>;\"\"<+4915100000000>\t"
              "2023-11-14 20:28:20\t2\tDas Foto vom Grillen, Grüße an alle \xF0\x9F\x98\x80 "
              "[image/png IMG_0412.png 78 bytes]\n"
              "Mia Krause<+491745556677> \t\"\"<+4915100000000>\t2023-11-14 20:31:40\t4\t "
              "[text/x-vcard Lena Weber.vcf 75 bytes] [audio/amr voice_0001.amr 1 KB]\n"
              "Mia Krause<+491745556677> \t\"\"<+4915100000000>\t2023-11-14 20:33:20\t5\t"
              "Das Bild ist leider kaputt. [image/jpeg broken.jpg unreadable]\n");
    ASSERT_EQ(Run({"page", "--folder", "Sent Items"}), 0) << err.str();
    // The subject comes before the text of the message, and the line break between them is shown
    // as \n to keep the message on one line.
    EXPECT_NE(out.str().find("\t3\tGrillen\\nDanke! Ich bringe Salat mit.\n"), std::string::npos)
        << out.str();

    // The voice note's bytes are 0..255 four times; the picture is a PNG.
    std::string voice;
    // Covers each byte value, zero included, which text handling on the way in or out would
    // damage.
    for (int i = 0; i < 1024; ++i) voice += char(i & 0xFF);
    const auto parts = Parts(4);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "audio/amr:voice_0001.amr=" + voice);
    // The content type is stored in the file's own spelling, x-vCard, though the page listing
    // above shows it in lower case.
    EXPECT_EQ(parts[0].substr(0, 29), "text/x-vCard:Lena Weber.vcf=B");
    const auto picture = Parts(2);
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_EQ(picture[1].substr(0, 27), "image/png:IMG_0412.png=\x89PNG");
    EXPECT_EQ(Count("select count(*) from smsmsg where msgclass = 'IPM.MMS'"), 4);
    EXPECT_TRUE(Integrity().Clean());

    // Every part is found again: the second import stores nothing.
    ASSERT_EQ(Run({"import", "--owner", kOwner, SamplePath()}), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, 6 already stored.\n");
    // The count is for all messages of the sample and must not have grown with the second import.
    EXPECT_EQ(Count("select count(*) from pvx_mms_part"), 8);
}

// Each element is stored in file order, so the group message has key 1 and the rest follow. The
// test then compares the message rows, the recipients and the untouched address list, each for a
// different reader: the window, the tree and the export.
TEST_F(Mms, GroupsBoxesAndAddressesAsTheFileGivesThem) {
    // An address that is not a phone number must go through as it stands.
    const std::string rcs = "99887766@rcs.google.com";
    const std::string xml =
        // A group conversation received: every kind of address, one twice, one of no known type.
        MmsXml(kT, 1, "+1~+2~" + rcs, "Ann, Bo, Cy")
            .Attr("sub", "Hi all")
            .Text(2, "second")
            .Text(1, "first")
            .Addr("+1", 137).Addr("+2", 151).Addr(rcs, 130).Addr("+4", 129)
            .Addr("insert-address-token", 151).Addr("+9", 888).Addr("+2", 130)
            .Str() +
        // The phone's own, in each box; a box of no folder goes by who sent it.
        MmsXml(kT + 1000, 2, "+2").Text(0, "sent").Addr("insert-address-token", 137).Addr("+2", 151).Str() +
        MmsXml(kT + 2000, 3, "+2").Text(0, "draft").Addr("insert-address-token", 137).Addr("+2", 151).Str() +
        MmsXml(kT + 3000, 4, "+2").Text(0, "outbox").Addr("insert-address-token", 137).Addr("+2", 151).Str() +
        MmsXml(kT + 4000, 5, "+2").Text(0, "failed").Addr("insert-address-token", 137).Addr("+2", 151).Str() +
        MmsXml(kT + 5000, 0, "+5").Text(0, "box 0").Addr("+5", 137).Addr("insert-address-token", 151).Str() +
        // A date in seconds is the same moment as one in milliseconds.
        MmsXml((kT + 6000) / 1000, 1, "+6").Text(0, "seconds").Addr("+6", 137).Str();
    const Outcome o = Import(xml);
    ASSERT_FALSE(o.error) << o.text;
    // The two unknown boxes are 5 and 0. The first names the owner's token as sender and goes to
    // Sentedbox, the second names +5 and goes to Inbox. The address of unknown type is +9 with
    // 888.
    EXPECT_EQ(o.text,
              "Import Succeeded. 7 messages added, 0 already stored. Among them 7 mms with 0 "
              "attachments. 2 mms of an unknown msg_box stored by direction (Inbox or Sent "
              "Items). 1 mms address of unknown type kept for the export, not among the "
              "recipients.");
    // The texts are joined in the order of seq, not of the file: "second" was written first but
    // has seq 2, so the result is the subject, "first", "second".
    EXPECT_EQ(Rows("select Folder || '|' || ifnull(SendAddress, '') || '|' || ifnull(Sender, '') || "
                   "'|' || Subject || '|' || DTime as v from SMSMsg order by MsgID"),
              "Inbox|+1|Ann|Hi all\nfirst\nsecond|2023-11-14 20:28:20;"
              "Sentedbox|+4915100000000||sent|2023-11-14 20:28:21;"
              "Draft|+4915100000000||draft|2023-11-14 20:28:22;"
              "Outbox|+4915100000000||outbox|2023-11-14 20:28:23;"
              "Sentedbox|+4915100000000||failed|2023-11-14 20:28:24;"
              "Inbox|+5||box 0|2023-11-14 20:28:25;"
              "Inbox|+6||seconds|2023-11-14 20:28:26");
    // Recipients in file order, each once, with their types (to 1, cc 2, bcc 3) and names.
    EXPECT_EQ(Rows("select RecAddress || '|' || ifnull(RecName, '') || '|' || RecFlag as v from "
                   "MsgRec where MsgID = 1 order by MsgRecID"),
              "+2|Bo|1;" + rcs + "|Cy|2;+4||3;+4915100000000||1");
    // The file's addresses stay as they were, for the export.
    EXPECT_EQ(Rows("select Address || '|' || Type as v from pvx_mms_addr where MsgID = 1 order by Ord"),
              "+1|137;+2|151;" + rcs + "|130;+4|129;insert-address-token|151;+9|888;+2|130");
    // The group appears under each member in the tree.
    ASSERT_EQ(Run({"page", "--contact", rcs}), 0) << err.str();
    EXPECT_NE(out.str().find("\t1\tHi all\\nfirst\\nsecond\n"), std::string::npos) << out.str();
}

// Date, box and text are the same in each import, so only the parts and the recipients can tell
// the messages apart.
TEST_F(Mms, AMessageIsStoredOnceByItsPartsAndRecipients) {
    const std::string picture = RandomBytes(5000, 1);
    auto mms = [&](const std::string& bytes, const std::string& to) {
        return MmsXml(kT, 2, to).Text(0, "look").Data(1, "image/jpeg", "a.jpg", bytes)
            .Addr("insert-address-token", 137).Addr(to, 151).Str();
    };
    ASSERT_FALSE(Import(mms(picture, "+2")).error);
    // The cases build on each other: each is imported into the database the earlier ones left.
    const struct {
        std::string xml;
        const char* summary;
    } cases[] = {
        {mms(picture, "+2"), "Import Succeeded. 0 messages added, 1 already stored."},
        // One byte of the picture differs: another message.
        {mms(picture.substr(0, 4999) + "!", "+2"),
         "Import Succeeded. 1 message added, 0 already stored. Among them 1 mms with 1 attachment."},
        // The same parts to someone else: another message.
        {mms(picture, "+3"),
         "Import Succeeded. 1 message added, 0 already stored. Among them 1 mms with 1 attachment."},
    };
    for (const auto& c : cases) EXPECT_EQ(Import(c.xml).text, c.summary);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 3);
    // Three stored messages with a text and a picture each.
    EXPECT_EQ(Count("select count(*) from pvx_mms_part"), 6);
    EXPECT_TRUE(Integrity().Clean());
}

// A part that cannot be read does not fail the import. It keeps its row, type and name with no
// bytes, so the message still shows that something was there.
TEST_F(Mms, UnreadablePartsAreStoredEmptyAndTheRestKept) {
    const std::string xml =
        MmsXml(kT, 1, "+1")
            .Text(0, "still here")
            .Part("seq=\"1\" ct=\"image/jpeg\" name=\"cut.jpg\" text=\"null\" data=\"/9j/4AAQ!!\"")
            .Part("seq=\"2\" ct=\"video/mp4\" name=\"gone.mp4\" text=\"null\"")
            .Addr("+1", 137)
            .Str() +
        MmsXml(kT + 1000, 1, "+1").Addr("+1", 137).Str();
    const Outcome o = Import(xml);
    EXPECT_EQ(o.text,
              "Import Succeeded. 2 messages added, 0 already stored. Among them 2 mms with 2 "
              "attachments. 2 attachments unreadable, stored empty. 1 mms without any part, "
              "stored with no text.");
    EXPECT_EQ(Parts(1), (std::vector<std::string>{"text/plain:text_0.txt=still here",
                                                  "image/jpeg:cut.jpg=", "video/mp4:gone.mp4="}));
    // The mark in the row tells a part that could not be read from one that was really empty.
    EXPECT_EQ(Count("select count(*) from pvx_mms_part where Unreadable = 1"), 2);
    EXPECT_EQ(Count("select count(*) from pvx_mms_chunk"), 1);  // the text's
    EXPECT_TRUE(Integrity().Clean());
}

TEST_F(Mms, LargePartsGoInChunksAndComeBackWhole) {
    // More than two full chunks: 262,144 twice leaves 75,712 bytes for the third.
    const std::string video = RandomBytes(600000, 2);
    // Some writers break base64 into lines of 76.
    std::string wrapped;
    const std::string b64 = B64(video);
    // The breaks are written raw into the attribute, so the import has to skip them while it
    // decodes. substr gives the shorter rest on the last round.
    for (size_t at = 0; at < b64.size(); at += 76) wrapped += b64.substr(at, 76) + "\r\n";
    const Outcome o = Import(
        MmsXml(kT, 1, "+1")
            .Part("seq=\"0\" ct=\"video/mp4\" name=\"clip.mp4\" text=\"null\" data=\"" + wrapped + "\"")
            .Addr("+1", 137).Str());
    ASSERT_FALSE(o.error) << o.text;
    EXPECT_EQ(Parts(1), (std::vector<std::string>{"video/mp4:clip.mp4=" + video}));
    EXPECT_EQ(Count("select count(*) from pvx_mms_chunk"), 3);  // 600,000 bytes in 256 KiB pieces
    EXPECT_EQ(Count("select max(length(Bytes)) from pvx_mms_chunk"), 262144);

    // The reader's line numbers count the lines of the data the parser never saw.
    const auto lines = std::count(wrapped.begin(), wrapped.end(), '\n');
    const Outcome bad = Import(
        MmsXml(kT, 1, "+1").Part("seq=\"0\" ct=\"video/mp4\" text=\"null\" data=\"" + wrapped + "\"").Str() +
        "  <sms address=\"+1\" <oops/>\n");
    EXPECT_EQ(bad.text, "SMS Import Failed., line " + std::to_string(lines + 10) +
                            ": not well-formed (invalid token)");
}

// Deletes the first message by each route and expects its header, addresses, parts and chunks
// gone, with those of the second still in place.
TEST_F(Mms, EveryWayOfDeletingLeavesNoPartBehind) {
    // The first message has three chunks, one for its text and two for 300,000 bytes; the second
    // has one.
    const std::string xml =
        MmsXml(kT, 1, "+1").Text(0, "a").Data(1, "image/png", "a.png", RandomBytes(300000, 3))
            .Addr("+1", 137).Addr("insert-address-token", 151).Str() +
        MmsXml(kT + 1000, 1, "+2").Data(0, "image/png", "b.png", RandomBytes(1000, 4))
            .Addr("+2", 137).Str();
    // A name for failure texts, the deletion itself and the number of messages it should leave.
    struct Way {
        const char* name;
        std::function<void(CSqliteDb&)> remove;
        int32_t messagesLeft;
    };
    const Way ways[] = {
        {"Delete Message", [](CSqliteDb& db) { EXPECT_TRUE(DeleteMessages(db, {1}).empty()); }, 1},
        {"delete a contact",
         [](CSqliteDb& db) { EXPECT_TRUE(DeleteContactMessages(db, "+1").empty()); }, 1},
        {"Delete All", [](CSqliteDb& db) { EXPECT_TRUE(DeleteAllMessages(db).empty()); }, 0},
        // Another program that knows nothing of the MMS tables.
        {"another program's delete",
         [](CSqliteDb& db) {
             // Plain SQL on a second connection, with none of the program's delete functions. The
             // triggers are stored in the database file, so they fire for this connection too.
             CSqliteDb other;
             OpenDatabase(other, sqlite3_db_filename(db.connection, "main"));
             ASSERT_TRUE(SqliteExec(other, "delete from SMSMsg where MsgID = 1")) << other.lastError;
         },
         1},
    };
    for (const Way& way : ways) {
        // Each way starts from an empty database, whatever the one before it left.
        ASSERT_TRUE(DeleteAllMessages(db()).empty());
        ASSERT_FALSE(Import(xml).error);
        const int32_t first = Count("select min(MsgID) from SMSMsg");
        // Keys are not used again after a deletion, so a later round starts higher; if the first
        // key is 3, taking off 2 gives 1 and 2. The line below checks that the MMS rows followed
        // the change.
        Raw("update SMSMsg set MsgID = MsgID - " + std::to_string(first - 1));  // keys 1 and 2 again
        ASSERT_EQ(Count("select count(*) from pvx_mms where MsgID in (1, 2)"), 2) << way.name;
        way.remove(db());
        EXPECT_EQ(Count("select count(*) from SMSMsg"), way.messagesLeft) << way.name;
        EXPECT_EQ(Integrity(), MmsIntegrity{}) << way.name;
        EXPECT_EQ(Count("select count(*) from pvx_mms_part where MsgID = 1"), 0) << way.name;
        // The chunk count can be compared with the message count only because the second message
        // has exactly one chunk.
        EXPECT_EQ(Count("select count(*) from pvx_mms_chunk"), way.messagesLeft) << way.name;
    }
}

TEST_F(Mms, TheConsistencyCheckFindsWhatBypassedTheTriggers) {
    ASSERT_FALSE(Import(MmsXml(kT, 1, "+1").Text(0, "a").Data(1, "image/png", "a.png", "PNGDATA")
                            .Addr("+1", 137).Str() +
                        MmsXml(kT + 1, 1, "+1").Data(0, "image/png", "b.png", "OTHER")
                            .Addr("+1", 137).Str())
                     .error);
    EXPECT_TRUE(Integrity().Clean());
    // A writer that drops the triggers first leaves rows behind.
    Raw("drop trigger pvx_mms_message_delete");
    Raw("drop trigger pvx_mms_part_delete");
    // The header, address and parts of message 1 now stay behind, since the trigger that would
    // delete them is gone.
    Raw("delete from SMSMsg where MsgID = 1");
    Raw("delete from pvx_mms_part where MsgID = 2");
    MmsIntegrity expected;
    expected.orphanHeaders = 1;
    expected.orphanAddresses = 1;
    // The text and the picture of message 1. Their chunks still have their parts, so they do not
    // count as orphans themselves.
    expected.orphanParts = 2;
    expected.orphanChunks = 1;    // message 2's, whose part went without its trigger
    expected.wrongDigests = 1;  // message 2 lost its part
    EXPECT_EQ(Integrity(), expected);
    // Removing the orphaned parts must take their chunks along without help from the dropped part
    // trigger; the check below would otherwise find those chunks.
    ASSERT_TRUE(RemoveMmsOrphans(db())) << db().lastError;
    expected = MmsIntegrity{};
    // The message that lost its part stays reported: removing orphans does not bring its digest
    // back in line.
    expected.wrongDigests = 1;
    EXPECT_EQ(Integrity(), expected);
    // Bytes changed under a part: its size, its digest.
    ASSERT_FALSE(Import(MmsXml(kT + 2, 1, "+1").Data(0, "image/png", "c.png", "12345")
                            .Addr("+1", 137).Str())
                     .error);
    // Puts the six bytes "123456" where the part was stored with five, leaving the recorded size
    // and digest as they were.
    Raw("update pvx_mms_chunk set Bytes = x'313233343536' where PartID = "
        "(select PartID from pvx_mms_part where Name = 'c.png')");
    expected.wrongSizes = 1;
    // Only the size is noticed without reading the bytes; with reread the part's digest is found
    // wrong as well. wrongDigests stays at 1 for message 2, since the new message's own digest is
    // not affected.
    EXPECT_EQ(Integrity(false), expected);
    expected.wrongPartDigests = 1;
    EXPECT_EQ(Integrity(true), expected);
}

// `parvox check` tells the MMS rows a writer left past the triggers; --repair deletes those
// without their message or part, in the same transaction as the rebuilt side tables, and says
// that a digest no longer that of the parts is left as it is (and is still a failure).
TEST_F(Mms, ParvoxCheckTellsAndRemovesWhatBypassedTheTriggers) {
    ASSERT_FALSE(Import(MmsXml(kT, 1, "+1").Text(0, "a").Data(1, "image/png", "a.png", "PNGDATA")
                            .Addr("+1", 137).Str() +
                        MmsXml(kT + 1, 1, "+1").Data(0, "image/png", "b.png", "OTHER")
                            .Addr("+1", 137).Str())
                     .error);
    ASSERT_EQ(Run({"check"}), 0) << err.str();
    EXPECT_EQ(out.str(), std::string(kCheckMatchesText) + "\n");
    Raw("drop trigger pvx_mms_message_delete");
    Raw("drop trigger pvx_mms_part_delete");
    Raw("delete from SMSMsg where MsgID = 1");
    Raw("delete from pvx_mms_part where MsgID = 2");
    // What the repair can delete, one kind of row to a line. The texts are kept apart from the
    // digest line because the two go to different streams after a repair.
    const std::string orphans =
        "MMS rows: 1 header row without its message\n"
        "MMS rows: 1 address row without its message\n"
        "MMS rows: 2 parts without their message\n"
        "MMS rows: 1 chunk without its part\n";
    const std::string left = "MMS parts: 1 message whose parts digest is not that of its parts\n" +
                             std::string(kCheckMmsLeftText) + "\n";
    // Without --repair all findings go to err, the exit code is 1 and out stays empty.
    EXPECT_EQ(Run({"check"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), orphans + kCheckRepairHintText + "\n" + left);
    // Headers 2, addresses 2, message 1's parts 2, chunks 3: the check alone changes nothing.
    EXPECT_EQ(MmsRows(), 9);
    // Still 1, although rows were removed: what was repaired is told on out, the digest that stays
    // wrong on err.
    EXPECT_EQ(Run({"check", "--repair"}), 1);
    EXPECT_EQ(out.str(), orphans + kCheckRepairedText + "\n" + kCheckMmsRemovedText + "\n");
    EXPECT_EQ(err.str(), left);
    MmsIntegrity expected;
    expected.wrongDigests = 1;
    EXPECT_EQ(Integrity(), expected);
    EXPECT_EQ(MmsRows(), 2) << "message 2's header and address";
    // A second repair has nothing left to remove and so prints nothing on out, but the wrong
    // digest keeps the exit code at 1.
    EXPECT_EQ(Run({"check", "--repair"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), left);
}

// Every mms element of a file as text: the element's attributes, each part's attributes with
// its bytes (data decoded), each addr's attributes.
std::vector<std::string> MmsElementsOf(const std::string& path) {
    std::vector<std::string> all;
    // The flags keep libxml2 off the network, silence its messages and lift its built-in size
    // limits for large attributes.
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                           XML_PARSE_HUGE);
    EXPECT_NE(doc, nullptr) << path;
    if (!doc) return all;
    auto attrs = [](xmlNodePtr n) {
        // The map sorts attributes by name, so their order in the file does not affect the
        // comparison.
        std::map<std::string, std::string> m;
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            // xmlGetProp returns a copy that the caller has to free.
            xmlChar* v = xmlGetProp(n, a->name);
            std::string value = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            if (std::string(reinterpret_cast<const char*>(a->name)) == "data") {
                std::string hex;
                // Comparing decoded bytes as hex makes line breaks in the base64 irrelevant. The
                // unsigned type keeps c >> 4 within 0 to 15, the range of the digit string.
                for (unsigned char c : Unb64(value)) {
                    hex += "0123456789abcdef"[c >> 4];
                    hex += "0123456789abcdef"[c & 15];
                }
                value = "bytes:" + hex;
            }
            m[reinterpret_cast<const char*>(a->name)] = value;
        }
        std::string s;
        // The space after each value lets a test look for a whole value: "address=+1 " does not
        // match an address that merely starts with +1.
        for (const auto& [k, v] : m) s += k + "=" + v + " ";
        return s;
    };
    for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(n->name)) != "mms")
            continue;
        std::string e = "mms " + attrs(n) + "\n";
        // The outer loop passes over parts and addrs and the inner one over what they hold; white
        // space between elements has no children and adds nothing.
        for (xmlNodePtr group = n->children; group; group = group->next)
            for (xmlNodePtr c = group->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE)
                    e += std::string(reinterpret_cast<const char*>(c->name)) + " " + attrs(c) + "\n";
        all.push_back(e);
    }
    xmlFreeDoc(doc);
    // Sorted, so two files compare equal even when their messages come in a different order.
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(Mms, ARoundTripGivesBackTheSameMmsElements) {
    // The sample's elements and one of ours with a large part and a SMIL text holding a data
    // URI, which is kept as text like any other.
    std::string sample = test::ReadAll(SamplePath());
    const std::string ours =
        MmsXml(kT + 9000, 2, "+1~+2", "Ann, Bo")
            .Part("seq=\"-1\" ct=\"application/smil\" name=\"null\" text=\"" +
                  Esc("<smil><img src=\"data:image/png;base64," + B64("x") + "\"/></smil>") + "\"")
            .Data(0, "video/3gpp", "clip.3gp", RandomBytes(700000, 5))
            .Text(1, "watch")
            .Addr("insert-address-token", 137).Addr("+1", 151).Addr("+2", 151)
            .Str();
    // Put before the last closing tag, which makes it one more child of the sample's root.
    sample.insert(sample.rfind("</smses>"), ours);
    const std::string source = WriteFile("source.xml", sample);
    ASSERT_EQ(Run({"import", "--owner", kOwner, source}), 0) << err.str();
    ASSERT_EQ(Run({"export", dir.File("a.xml")}), 0) << err.str();
    // The sample's 6 messages are 2 sms and 4 mms with 4 attachments; ours adds one mms with one
    // attachment, as its SMIL and text parts are not counted.
    EXPECT_EQ(out.str(),
              "Export Succeeded. 7 messages written as 2 sms elements and 5 mms elements with 5 "
              "attachments.\n");
    // The exported file goes into a second, separate database, and the export from there must
    // equal the first byte for byte.
    ASSERT_EQ(Run({"import", "--owner", kOwner, dir.File("a.xml")}, "new.smsdb"), 0) << err.str();
    ASSERT_EQ(Run({"export", dir.File("b.xml")}, "new.smsdb"), 0) << err.str();
    // Compared as a bool, so a failure does not print two files of nearly a megabyte each.
    EXPECT_TRUE(test::ReadAll(dir.File("a.xml")) == test::ReadAll(dir.File("b.xml")));

    // Element for element, attribute for attribute, byte for byte as the file had them; only a
    // part that could not be read comes back without its data.
    std::vector<std::string> expected = MmsElementsOf(source);
    for (std::string& e : expected) {
        const size_t broken = e.find("data=bytes:");
        // Removes the data attribute from "data=bytes:" up to and including the space that ends
        // its value, and only in the element that names broken.jpg.
        if (e.find("broken.jpg") != std::string::npos && broken != std::string::npos)
            e.erase(broken, e.find(' ', broken) - broken + 1);
    }
    EXPECT_EQ(MmsElementsOf(dir.File("a.xml")), expected);
}

// Edits made in the database must win over the values kept from the imported file: the export may
// not bring back the old text or the deleted contact.
TEST_F(Mms, TheExportShowsAnEditedTextAndADeletedContact) {
    ASSERT_FALSE(Import(MmsXml(kT, 3, "+1~+2", "Ann, Bo")
                            .Attr("sub", "Plan")
                            .Text(0, "old one").Text(1, "old two")
                            .Data(2, "image/gif", "p.gif", "GIF89a")
                            .Addr("insert-address-token", 137).Addr("+1", 151).Addr("+2", 151)
                            .Str())
                     .error);
    ASSERT_FALSE(SaveMessageText(db(), 1, "new text"));
    ContactDeletion done;
    ASSERT_TRUE(DeleteContactMessages(db(), "+2", &done).empty());
    // The message had two recipients, so deleting one contact changes it instead of deleting it.
    EXPECT_EQ(done.otherMessages, 1u);  // the draft stays, without +2
    const std::string xml = dir.File("out.xml");
    ASSERT_FALSE(ExportAndroidXml(db(), xml).error);
    const auto elements = MmsElementsOf(xml);
    ASSERT_EQ(elements.size(), 1u);
    const std::string& e = elements[0];
    EXPECT_NE(e.find("address=+1 "), std::string::npos) << e;
    EXPECT_NE(e.find("contact_name=Ann "), std::string::npos) << e;
    // The stored text had included the subject "Plan". The edit replaced it as a whole, so the
    // export writes one text part and no subject.
    EXPECT_NE(e.find("sub=null "), std::string::npos) << e;
    EXPECT_NE(e.find("text=new text "), std::string::npos) << e;
    EXPECT_EQ(e.find("old"), std::string::npos) << e;
    EXPECT_EQ(e.find("+2"), std::string::npos) << e;
    EXPECT_NE(e.find("data=bytes:474946383961 "), std::string::npos) << e;  // GIF89a
    // And it reads back as the edited message.
    CZorbelDoc other(dir.File("other.smsdb"));
    // The only option given is the owner, which the exported sender token stands for.
    ASSERT_FALSE(ImportAndroidXml(other.Db(), xml, {kOwner}).error);
    int32_t n = 0;
    EXPECT_EQ(SqliteQueryInt(other.Db(), "select count(*) from smsmsg where subject = 'new text'", n), 0);
    EXPECT_EQ(n, 1);
}

// Each file fails at a different stage, and the failure must leave neither messages nor MMS rows,
// even when a readable message came before it.
TEST_F(Mms, LimitsAndHostileFilesAreRefusedWithNothingStored) {
    std::string millionParts = "  <mms msg_box=\"1\" date=\"1\"><parts>\n";
    for (int i = 0; i < 1000000; ++i) millionParts += "<part ct=\"a\" data=\"\"/>";
    millionParts += "</parts></mms>\n";
    AndroidXmlImportOptions small;
    // A limit of 1 MiB keeps the file small: one byte more is enough to pass it.
    small.maxPartBytes = 1 << 20;
    const struct {
        const char* name;
        std::string xml;
        AndroidXmlImportOptions options;
        const char* failure;
    } cases[] = {
        {"a part larger than the limit",
         MmsXml(kT, 1, "+1").Text(0, "ok").Str() +
             MmsXml(kT + 1, 1, "+1").Data(0, "video/mp4", "v.mp4", RandomBytes((1 << 20) + 1, 6)).Str(),
         small, "SMS Import Failed., line 12: an attachment larger than 1 MiB"},
        {"a million tiny parts", millionParts, {},
         "SMS Import Failed., line 4: an mms with more than 1000 parts"},
        {"a base64 run that never ends",
         "<?xml version='1.0'?>\n<smses>\n" + MmsXml(kT, 1, "+1").Text(0, "ok").Str() +
             "<mms><parts><part data=\"" + std::string(3 << 20, 'A'),
         {}, "SMS Import Failed., line 10: unclosed token"},
        {"a raw < inside the data",
         MmsXml(kT, 1, "+1").Str() + "<mms><parts><part data=\"AAAA<\"/></parts></mms>\n", {},
         "SMS Import Failed., line 9: not well-formed (invalid token)"},
    };
    for (const auto& c : cases) {
        AndroidXmlImportOptions options = c.options;
        const Outcome o = Import(c.xml, options);
        EXPECT_TRUE(o.error) << c.name;
        EXPECT_EQ(o.text, c.failure) << c.name;
        EXPECT_EQ(Count("select count(*) from SMSMsg"), 0) << c.name;
        // The MMS tables are counted separately, because part bytes are stored while the file is
        // still being read.
        EXPECT_EQ(MmsRows(), 0) << c.name;
    }
}

TEST_F(Mms, DataOutsideAnMmsLeavesNothingBehind) {
    // Part elements the import does not read (under the root, inside an sms) still had their
    // data lifted out and stored on the way; none of it may stay.
    const Outcome o = Import("  <part ct=\"image/png\" data=\"" + B64(RandomBytes(300000, 7)) + "\"/>\n" +
                             "  <sms address=\"+1\" date=\"1\" type=\"1\" body=\"x\"><part data=\"" +
                             B64("stray") + "\"/></sms>\n" +
                             MmsXml(kT, 1, "+1").Data(0, "image/png", "kept.png", "KEPT").Str());
    ASSERT_FALSE(o.error) << o.text;
    // The sms took key 1, so the mms is message 2.
    EXPECT_EQ(Parts(2), (std::vector<std::string>{"image/png:kept.png=KEPT"}));
    // Only the chunk of "KEPT". The other data would have left three more: two for the 300,000
    // bytes and one for "stray".
    EXPECT_EQ(Count("select count(*) from pvx_mms_chunk"), 1);
    EXPECT_TRUE(Integrity().Clean());
}

// Attachment names come from the imported file and may hold path separators, control characters or
// a leading dash. The test follows such names through the listing and through saving.
TEST_F(Mms, ParvoxListsAndSavesAttachmentsInsideTheFolderOnly) {
    ASSERT_FALSE(Import(MmsXml(kT, 1, "+1")
                            .Text(0, "files")
                            .Data(1, "image/jpeg", "../../evil\t\xC2\x9B.jpg", "JPEG")
                            .Data(2, "application/pdf", "-rf.pdf", "PDF")
                            .Data(3, "image/jpeg", "../../evil\t\xC2\x9B.jpg", "SECOND")
                            .Addr("+1", 137).Str() +
                        MmsXml(kT + 1, 1, "+1").Text(0, "no files").Addr("+1", 137).Str())
                     .error);
    ASSERT_EQ(Run({"attachments", "1"}), 0) << err.str();
    // The listing keeps the name but escapes its control characters, the tab as \t and U+009B as
    // \x9b, so they do not reach the terminal. The two files of the same name are told apart only
    // by their order and size.
    EXPECT_EQ(out.str(),
              "../../evil\\t\\x9b.jpg\timage/jpeg\t4\n-rf.pdf\tapplication/pdf\t3\n"
              "../../evil\\t\\x9b.jpg\timage/jpeg\t6\n");
    ASSERT_EQ(Run({"attachments", "2"}), 0);
    EXPECT_EQ(out.str(), "Message 2 has no attachments.\n");
    EXPECT_EQ(Run({"attachments", "9"}), 1);
    EXPECT_EQ(err.str(), "No message with id 9.\n");
    // An argument that is not a number gives 2, while a number without a message gives 1.
    EXPECT_EQ(Run({"attachments", "x"}), 2);

    // The folder holds a link named like the first attachment: it is neither followed nor
    // replaced.
    const fs::path folder = dir.Path() / "saved";
    fs::create_directory(folder);
    test::WriteAll(dir.File("target"), "keep me");
    // The name as saving would write it: a leading dot, the slashes and the control characters
    // each become "_", so "../../evil" turns into "_._.._evil".
    fs::create_symlink(dir.File("target"), folder / "_._.._evil__.jpg");
    ASSERT_EQ(Run({"attachments", "1", "--save", folder.string()}), 0) << err.str();
    // The link holds the plain name, so the first file gets (2) and the second of that name (3).
    // The dash of -rf.pdf is replaced, which keeps the saved name from looking like an option.
    EXPECT_EQ(out.str(),
              "_._.._evil__ (2).jpg\timage/jpeg\t4\n_rf.pdf\tapplication/pdf\t3\n"
              "_._.._evil__ (3).jpg\timage/jpeg\t6\nSaved 3 attachments in " + folder.string() + ".\n");
    EXPECT_EQ(test::ReadAll(dir.File("target")), "keep me");
    EXPECT_EQ(test::ReadAll((folder / "_._.._evil__ (2).jpg").string()), "JPEG");
    EXPECT_EQ(test::ReadAll((folder / "_rf.pdf").string()), "PDF");
    // Saving again overwrites nothing.
    ASSERT_EQ(Run({"attachments", "1", "--save", folder.string()}), 0) << err.str();
    EXPECT_EQ(test::ReadAll((folder / "_rf (2).pdf").string()), "PDF");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) files += e.is_symlink() ? 0 : 1;
    // Two saves of three attachments each; the link is not counted.
    EXPECT_EQ(files, 6u);
    // Nothing was written outside the folder.
    for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
        // Looks through the whole test directory, so a file that had climbed out of the folder
        // into a directory above it would be found.
        if (e.path().filename().string().find("evil") != std::string::npos) {
            EXPECT_EQ(e.path().parent_path(), folder) << e.path();
        }
    }
    // The folder must exist already: it is not created, and the command ends with 1.
    EXPECT_EQ(Run({"attachments", "1", "--save", dir.File("missing")}), 1);
    EXPECT_EQ(err.str(), "Cannot save into folder '" + dir.File("missing") +
                             "': No such file or directory.\n");
}

// The extension of the file name chooses the format. None of the three holds the bytes of
// attachments, so each summary tells how many were not carried, while the command still succeeds.
TEST_F(Mms, ExportsThatCannotCarryAttachmentsSaySo) {
    ASSERT_FALSE(Import(MmsXml(kT, 1, "+1").Text(0, "see").Data(1, "image/png", "a.png", "A")
                            .Data(2, "image/png", "b.png", "B").Addr("+1", 137).Str())
                     .error);
    const std::pair<const char*, const char*> cases[] = {
        {"out.pvx", "Export Succeeded. 2 attachments not carried by the transfer file.\n"},
        {"out.txt", "Export Succeeded. 2 attachments not carried by the text listing.\n"},
        {"out.csv",
         "Export Succeeded. 1 message written. 2 attachments written by name only, without "
         "their bytes.\n"},
    };
    for (const auto& [file, summary] : cases) {
        ASSERT_EQ(Run({"export", dir.File(file)}), 0) << err.str();
        EXPECT_EQ(out.str(), summary);
    }
    // The text goes as a message's text wherever it can.
    EXPECT_NE(test::ReadAll(dir.File("out.txt")).find("Content:see"), std::string::npos);
    // The names fill the last column of the CSV, joined by "; ".
    EXPECT_NE(test::ReadAll(dir.File("out.csv")).find(",see,a.png; b.png\r\n"), std::string::npos);
    // Reads the transfer file back to show that the text part went in as the text of the message.
    ASSERT_EQ(Run({"dump", dir.File("out.pvx")}), 0);
    EXPECT_NE(out.str().find("\"text\": \"see\""), std::string::npos) << out.str();
}

}  // namespace
}  // namespace parvox
