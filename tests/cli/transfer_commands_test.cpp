/*
 * Builds transfer files byte by byte with TransferBytes, writes them to a temporary folder and
 * runs verify and dump on them through RunCli. Both commands refuse a file whose digest is wrong.
 * After that they differ: verify reports one verdict for the whole file, while dump prints record
 * by record, so the records before a damaged one still reach standard output.
 */
#include "platform/codepage.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::RunCli;
using test::TempDir;
using test::TransferBytes;
using test::WriteAll;

class TransferCommands : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.File(name);
        WriteAll(path, bytes);
        return path;
    }
    // Runs after a failed ASSERT as well, so a test that chose another code page cannot leave it
    // to the next one.
    void TearDown() override { SetCodePage("UTF-8"); }
    // The fixture is constructed anew for each test, so tests do not see each other's files even
    // where names repeat.
    TempDir dir_;
};

TEST_F(TransferCommands, VerifyOutcomes) {
    TransferBytes b;
    // The arguments follow the order of the record: class, folder, two numbers of mtime, two of
    // dtime, flags, size, recipients, sender, text. The count goes to File() separately, which
    // lets other tests announce a number that does not match the records.
    b.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"A\" <1>", "x");
    const std::string good = Write("good.pvx", b.File(1));
    const std::string bad = Write("bad.pvx", b.FileWithBadDigest(1));
    // A file without records is valid, not an error.
    const std::string empty = Write("empty.bak", TransferBytes().File(0));

    auto r = RunCli({"verify", good});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "valid, 1 records\n");
    EXPECT_EQ(r.err, "");

    r = RunCli({"verify", empty});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "valid, 0 records\n");

    r = RunCli({"verify", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "File Validation Failed.\n");

    const std::string missing = dir_.File("missing.pvx");
    r = RunCli({"verify", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open file '" + missing + "': No such file or directory.\n");
}

// The digest covers only the length: verify reads every record too. A line feed in a name, as
// the phone's backup once wrote it, shifts every field after it; the record is named.
TEST_F(TransferCommands, VerifyReadsEveryRecordAndNamesTheFirstThatDoesNotReadBack) {
    // Only the middle record varies. An error naming No.2 therefore shows that counting starts at
    // 1 and that the intact first record was read without complaint.
    auto file = [&](const std::string& secondRecipients, const std::string& after = "") {
        TransferBytes b;
        b.Record("IPM.SMStext", "Inbox", 0, 0, 1, 0, 0, 0, "\"Bo\" <+2> 1", "\"A\" <1>", "x\n");
        b.Record("IPM.SMStext", "Sentedbox", 0, 0, 2, 0, 0, 0, secondRecipients, "\"\" <+1>",
                 "y\n");
        b.Record("IPM.SMStext", "Inbox", 0, 0, 3, 0, 0, 0, "", "\"A\" <1>", "z\n");
        b.Raw(after);  // the digest counts it: only reading the records tells
        return Write("f.bak", b.File(3));
    };
    struct Case {
        std::string recipients, after;
        int status;
        std::string out, err;
    };
    // A semicolon separates recipient entries even inside quotes, so "Smith; John" falls apart
    // into two pieces and neither has the form of an entry. In the last case all three records
    // read back, and the 4 bytes of "junk" are what remains.
    const Case cases[] = {
        {"\"Ann Lee\" <+3> 1", "", 0, "valid, 3 records\n", ""},
        {"\"Ann\nLee\" <+3> 1", "", 1, "", "No.2, a recipient entry does not parse\n"},
        {"\"Smith; John\" <+3> 1", "", 1, "", "No.2, a recipient entry does not parse\n"},
        {"\"Ann Lee\" <+3> 1", "junk", 1, "",
         "4 bytes follow the 3 records the header announces and belong to no record.\n"},
    };
    for (const Case& c : cases) {
        const auto r = RunCli({"verify", file(c.recipients, c.after)});
        EXPECT_EQ(r.status, c.status) << c.recipients;
        EXPECT_EQ(r.out, c.out) << c.recipients;
        EXPECT_EQ(r.err, c.err) << c.recipients;
    }
}

TEST_F(TransferCommands, DumpPrintsOneJsonObjectPerRecord) {
    TransferBytes b;
    // Flags of 0xFFFFFFFF must come out as 4294967295, which a signed 32-bit number would print as
    // -1. The entry "broken" has no address: dump leaves it out of the list, counts it in
    // unparsed_recipients and still ends with status 0, where verify fails on such an entry.
    b.Record("IPM.SMStext", "Inbox\\Family", 1, 2, 3, 4, 0xFFFFFFFFu, 160,
             "\"Bob\" <555> 1;broken;\"\" <556> 2", "\"Anna\" <+49>", "Hi\n\"you\"\t\\");
    // A sender without the quoted name and angle brackets does not parse and is printed as null.
    // With no recipient entry left unparsed, the unparsed_recipients key is absent.
    b.Record("IPM.SMStext", "Sentedbox", 0, 0, 0, 0, 0, 0, "", "+4912345", "");
    const std::string path = Write("two.pvx", b.File(2));
    const auto r = RunCli({"dump", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"class\": \"IPM.SMStext\", \"folder\": \"Inbox\\\\Family\", \"mtime\": [1, 2], "
              "\"dtime\": [3, 4], \"flags\": 4294967295, \"size\": 160, \"recipients\": "
              "[{\"name\": \"Bob\", \"address\": \"555\", \"type\": 1}, {\"name\": \"\", "
              "\"address\": \"556\", \"type\": 2}], \"unparsed_recipients\": 1, \"sender\": "
              "{\"name\": \"Anna\", \"address\": "
              "\"+49\"}, \"text\": \"Hi\\n\\\"you\\\"\\t\\\\\"}\n"
              "{\"class\": \"IPM.SMStext\", \"folder\": \"Sentedbox\", \"mtime\": [0, 0], "
              "\"dtime\": [0, 0], \"flags\": 0, \"size\": 0, \"recipients\": [], \"sender\": "
              "null, \"text\": \"\"}\n");
}

TEST_F(TransferCommands, DumpConvertsFromTheCodePage) {
    TransferBytes b;
    // The same bytes are read under two code pages. Byte 0x80 is the euro sign in windows-1252,
    // UTF-8 E2 82 AC, but U+0080 in ISO-8859-1, UTF-8 C2 80. Byte 0x01 is a control character,
    // which JSON allows only in escaped form.
    b.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"J\xfcrgen\" <1>", "\x80\xff\x01");
    const std::string path = Write("cp.pvx", b.File(1));
    auto r = RunCli({"--codepage", "windows-1252", "dump", path});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"J\xc3\xbcrgen\""), std::string::npos);
    EXPECT_NE(r.out.find("\"text\": \"\xe2\x82\xac\xc3\xbf\\u0001\""), std::string::npos);
    // Latin-1: one code point per byte, so the raw bytes can be recovered.
    r = RunCli({"--codepage", "ISO-8859-1", "dump", path});
    EXPECT_NE(r.out.find("\"text\": \"\xc2\x80\xc3\xbf\\u0001\""), std::string::npos);
}

TEST_F(TransferCommands, DumpStopsAtTruncatedRecord) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"A\" <1>", "first");
    // The digest matches the shortened bytes, so validation passes and the damage is met only when
    // the second record is read.
    b.Line("IPM.SMStext").Line("Inbox").U32(0);  // the second record is cut short
    const std::string path = Write("cut.pvx", b.File(2));
    const auto r = RunCli({"dump", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"text\": \"first\""), std::string::npos);
    EXPECT_EQ(r.err, "No.2, unexpected end of file\n");

    // Here the file ends exactly between two records: three are announced and one is there. The
    // error names No.2, the first one missing, just as for a record cut in the middle.
    TransferBytes many;
    many.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"A\" <1>", "only");
    const auto r2 = RunCli({"dump", Write("count.pvx", many.File(3))});
    EXPECT_EQ(r2.status, 1);
    EXPECT_EQ(r2.err, "No.2, unexpected end of file\n");
}

TEST_F(TransferCommands, DumpRejectsInvalidFile) {
    // With no records to read, the digest is the only thing that can fail here.
    const auto r = RunCli({"dump", Write("bad.pvx", TransferBytes().FileWithBadDigest(0))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "File Validation Failed.\n");
}

}  // namespace
}  // namespace parvox
