/*
 * Exercises the reading half of the transfer format on real files. The tests build bytes in
 * memory, mostly with TransferBytes, write them to a temporary directory and open them as a File.
 * A file starts with 20 bytes, a digest and a record count, which ReadTransferHeader consumes;
 * ReadTransferRecord then goes on from the current file position, one record per call, so the
 * header has to be read or skipped first. The later suites cover the size limits of one field and
 * CheckTransferRecords, which walks a whole file and is stricter than reading record by record.
 */
#include "transfer/reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::TempDir;
using test::TransferBytes;
using test::WriteAll;

// Each test gets its own directory. Open writes to the same name every time, so a test is done
// with one File before it opens the next.
class ReaderTest : public ::testing::Test {
protected:
    File Open(const std::string& bytes) {
        const std::string path = dir_.File("t.pvx");
        WriteAll(path, bytes);
        return File(path, File::Mode::Read);
    }
    TempDir dir_;
    // Fixed so that the expected times do not depend on the zone set on the machine.
    test::ScopedTimeZone tz_{"UTC"};
};

// A line ends at the LF in both variants; they differ in what they do with CRs and with long
// lines. The 1500 bytes are chosen to exceed the 1023 that the Mobile variant keeps.
TEST_F(ReaderTest, LineVariants) {
    const std::string longLine(1500, 'z');
    File f = Open("a\rb\r\nnext\n" + longLine + "\nlast\r");
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Manager), "a\rb\r");  // the PC keeps CRs
    f.Seek(0);
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Mobile), "ab");  // the phone drops them
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Mobile), "next");
    // The other 477 bytes are consumed up to the LF and dropped. If they stayed in the file, the
    // next read would return them instead of "last".
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Mobile), std::string(1023, 'z'));
    // Starts as true, so that the false below can only come from the call.
    bool complete = true;
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Mobile, &complete), "last");  // ends at EOF
    EXPECT_FALSE(complete);
    EXPECT_EQ(ReadTransferLine(f, LineVariant::Mobile, &complete), "");

    // The same 1500 bytes come back whole here: the cut at 1023 belongs to the Mobile variant.
    File g = Open(longLine + "\n");
    EXPECT_EQ(ReadTransferLine(g, LineVariant::Manager, &complete), longLine);
    EXPECT_TRUE(complete);
}

TEST_F(ReaderTest, HeaderValidation) {
    TransferBytes empty;
    File ok = Open(empty.File(0));
    // A value the file does not hold, so that the 0 below proves that the count was written.
    uint32_t count = 99;
    EXPECT_EQ(ReadTransferHeader(ok, count), HeaderCheck::Valid);
    EXPECT_EQ(count, 0u);

    File bad = Open(empty.FileWithBadDigest(0));
    EXPECT_EQ(ReadTransferHeader(bad, count), HeaderCheck::ValidationFailed);

    // One byte more or less than the digest was made for fails.
    File longer = Open(empty.File(0) + "x");
    EXPECT_EQ(ReadTransferHeader(longer, count), HeaderCheck::ValidationFailed);
    // Ten bytes end inside the 20-byte header. This and the empty file are ordinary failed checks,
    // with the same result as a wrong digest.
    File shortFile = Open(empty.File(0).substr(0, 10));
    EXPECT_EQ(ReadTransferHeader(shortFile, count), HeaderCheck::ValidationFailed);
    File nothing = Open("");
    EXPECT_EQ(ReadTransferHeader(nothing, count), HeaderCheck::ValidationFailed);
}

// The digest depends on the file's length, not on the bytes of the records. Valid therefore says
// nothing about whether the records are unchanged or readable.
TEST_F(ReaderTest, ChangedRecordBytesOfSameLengthStillValidate) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 1, 2, 3, 4, 5, 6, "", "\"A\" <1>", "hello");
    std::string file = b.File(1);
    // The text is the last field, so this turns "hello" into "hellO" and leaves the size alone.
    file[file.size() - 1] = 'O';
    File f = Open(file);
    uint32_t count = 0;
    EXPECT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
}

TEST_F(ReaderTest, ManagerRecordFields) {
    const int64_t delivered = 1276605296;  // 2010-06-15 12:34:56 UTC
    TransferBytes b;
    // The two times lie a minute apart, so swapped pairs would show. The recipients line splits at
    // semicolons into four pieces: Bob with type 1, Carl without a type, an empty piece, and 557
    // with type 2. The text literal has 10 characters, so a length of 11 takes in its terminating
    // zero.
    b.Record("IPM.SMStext", "Inbox\\Family", test::LowWordOf(delivered - 60),
             test::HighWordOf(delivered - 60), test::LowWordOf(delivered),
             test::HighWordOf(delivered), 0x80000001u, 0xFFFFFFFFu,
             "\"Bob\" <555> 1;\"Carl\" <556>;;\"\" <557> 2", "\"Anna\" <+4912345>",
             std::string("Hi\r\nthere\n", 11));
    File f = Open(b.File(1));
    uint32_t count = 0;
    ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
    ASSERT_EQ(count, 1u);
    CSmsRec rec;
    CSmsRecRecipients recipients;
    bool senderMatched = false;
    RecordLeftOut leftOut;
    ASSERT_EQ(ReadTransferRecord(f, rec, recipients, &senderMatched, &leftOut), RecordRead::Ok);
    // The entry without type and the empty one, left out but counted.
    EXPECT_EQ(leftOut.recipientEntries, 1u);
    EXPECT_EQ(leftOut.emptyPieces, 1u);
    EXPECT_FALSE(leftOut.senderLine);
    EXPECT_EQ(rec.MsgClass, "IPM.SMStext");
    EXPECT_EQ(rec.Folder, "Inbox\\Family");
    EXPECT_EQ(rec.MTime, delivered - 60);
    EXPECT_EQ(rec.DTime, delivered);
    // The two stored halves are kept unchanged beside the converted seconds.
    EXPECT_EQ(rec.LWDTime, test::LowWordOf(delivered));
    EXPECT_EQ(rec.HWDTime, test::HighWordOf(delivered));
    // Flag and size are stored unsigned and kept bit for bit in signed fields, so 0xFFFFFFFF reads
    // as -1 and is not rejected.
    EXPECT_EQ(rec.MsgFlag, static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(rec.MsgSize, -1);
    EXPECT_TRUE(senderMatched);
    EXPECT_EQ(rec.Sender, "Anna");
    EXPECT_EQ(rec.SendAddress, "+4912345");
    // The trailing LF stays, and so does the zero byte the fixture has after it.
    EXPECT_EQ(rec.Subject, std::string("Hi\r\nthere\n", 11));
    ASSERT_EQ(recipients.size(), 2u);  // the entry without type and the empty one are dropped
    EXPECT_EQ(recipients[0].RecName, "Bob");
    EXPECT_EQ(recipients[0].RecFlag, 1);
    EXPECT_EQ(recipients[1].RecAddress, "557");
    EXPECT_EQ(recipients[1].RecFlag, 2);
}

// None of these oddities fails the record. A bare number without quotes and angle brackets is no
// sender line: name and address both stay empty, and only senderMatched tells the caller.
TEST_F(ReaderTest, UnmatchedSenderZeroTimesAndZeroByteInText) {
    TransferBytes b;
    // The length is given because a string built from the bare literal would end at the zero.
    b.Record("any class", "", 0, 0, 0, 0, 0, 0, "", "+4912345", std::string("ab\0cd", 5));
    File f = Open(b.File(1));
    uint32_t count = 0;
    ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
    CSmsRec rec;
    CSmsRecRecipients recipients;
    bool senderMatched = true;
    ASSERT_EQ(ReadTransferRecord(f, rec, recipients, &senderMatched), RecordRead::Ok);
    EXPECT_FALSE(senderMatched);
    EXPECT_EQ(rec.Sender, "");
    EXPECT_EQ(rec.SendAddress, "");
    EXPECT_EQ(rec.MTime, 0);  // 1601 is no calendar time
    EXPECT_EQ(rec.DTime, 0);
    EXPECT_EQ(rec.Subject, std::string("ab\0cd", 5));  // the PC keeps every byte
    EXPECT_TRUE(recipients.empty());
    // The phone's store holds zero-terminated texts: its reader keeps the text up to the zero.
    File again = Open(b.File(1));
    // The text closes the file, so its five bytes start five before the end. ReadTransferText
    // takes the length from its caller and does not look for it in the file.
    again.Seek(again.Length() - 5);
    std::string text;
    ASSERT_TRUE(ReadTransferText(again, 5, text));
    EXPECT_EQ(text, "ab");
    again.Seek(again.Length() - 5);
    ASSERT_TRUE(ReadTransferText(again, 5, text, nullptr, TextEnd::AllBytes));
    EXPECT_EQ(text, std::string("ab\0cd", 5));
}

// Every prefix is tried, from no record byte at all (cut 20) to one missing byte of text. A line
// that ends without its LF counts as cut, not as a shorter value.
TEST_F(ReaderTest, EveryCutOfARecordIsTruncated) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 1, 2, 3, 4, 5, 6, "\"B\" <1> 1", "\"A\" <1>", "hello");
    const std::string whole = b.File(1);
    for (size_t cut = 20; cut < whole.size(); ++cut) {
        File f = Open(whole.substr(0, cut));
        // Skips the header instead of checking it: the digest belongs to the whole length, so each
        // shortened file would already fail there.
        f.Seek(20);
        CSmsRec rec;
        CSmsRecRecipients recipients;
        EXPECT_EQ(ReadTransferRecord(f, rec, recipients), RecordRead::Truncated) << cut;
    }
}

TEST_F(ReaderTest, OversizedTextLengthAllocatesNothingBeyondTheFile) {
    TransferBytes b;
    // Built field by field so that the length can be wrong. This is the layout of a record: class
    // and folder lines, six 32-bit numbers, recipients and sender lines, text length, text bytes.
    b.Line("IPM.SMStext").Line("Inbox").U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    b.Line("").Line("\"A\" <1>").U32(0xFFFFFFFFu).Raw("short");
    File f = Open(b.File(1));
    uint32_t count = 0;
    ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
    CSmsRec rec;
    CSmsRecRecipients recipients;
    // The announced 4294967295 bytes are also above the text limit, but the file ends after five,
    // and that decides the result.
    EXPECT_EQ(ReadTransferRecord(f, rec, recipients), RecordRead::Truncated);
    // What was there has been stored although the record failed, so callers must go by the result
    // and not by the fields.
    EXPECT_EQ(rec.Subject, "short");
}

TEST_F(ReaderTest, CountBeyondTheRecordsStopsAtEndOfFile) {
    TransferBytes b;
    b.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"A\" <1>", "x");
    File f = Open(b.File(5));
    uint32_t count = 0;
    ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
    // The count is the header's claim; it is not compared with the records present. Whoever loops
    // up to it has to stop at the first result that is not Ok.
    EXPECT_EQ(count, 5u);
    CSmsRec rec;
    CSmsRecRecipients recipients;
    EXPECT_EQ(ReadTransferRecord(f, rec, recipients), RecordRead::Ok);
    EXPECT_EQ(ReadTransferRecord(f, rec, recipients), RecordRead::Truncated);
}

}  // namespace
}  // namespace parvox

namespace parvox {
namespace {

// Lines and texts beyond the limits fail the record as soon as the limit is passed, so no
// reader ever holds more than the limit of one field; exactly at the limit they are read.
TEST(ReaderLimits, LinesAndTextsBeyondTheLimitsFailTheRecord) {
    test::TempDir dir;
    // Semicolons make a recipients line of empty pieces, which are otherwise just left out, so in
    // that row only the limit can cause the failure.
    const std::string atLine(kMaxLineBytes, 'x'), overLine(kMaxLineBytes + 1, ';');
    const std::string atText(kMaxTextBytes, 't'), overText(kMaxTextBytes + 1, 't');
    struct Case {
        const char* name;
        std::string msgClass, folder, recipients, sender, text;
        RecordRead expected;
    };
    // Each row but the last puts one field a single byte over its limit. The last has the
    // recipients line and the text exactly at theirs.
    const Case cases[] = {
        {"class", overLine, "Inbox", "", "\"A\" <1>", "x", RecordRead::LineTooLong},
        {"folder", "IPM.SMStext", overLine, "", "\"A\" <1>", "x", RecordRead::LineTooLong},
        {"recipients", "IPM.SMStext", "Inbox", overLine, "\"A\" <1>", "x", RecordRead::LineTooLong},
        {"sender", "IPM.SMStext", "Inbox", "", overLine, "x", RecordRead::LineTooLong},
        {"text", "IPM.SMStext", "Inbox", "", "\"A\" <1>", overText, RecordRead::TextTooLong},
        {"at the limits", "IPM.SMStext", "Inbox", atLine, "\"A\" <1>", atText, RecordRead::Ok},
    };
    for (const Case& c : cases) {
        test::TransferBytes b;
        b.Record(c.msgClass, c.folder, 0, 0, 0, 0, 0, 0, c.recipients, c.sender, c.text);
        const std::string path = dir.File("limits.pvx");
        test::WriteAll(path, b.File(1));
        File f(path, File::Mode::Read);
        uint32_t count = 0;
        ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid) << c.name;
        CSmsRec rec;
        CSmsRecRecipients recipients;
        EXPECT_EQ(ReadTransferRecord(f, rec, recipients), c.expected) << c.name;
        if (c.expected == RecordRead::Ok) {
            EXPECT_EQ(rec.Subject.size(), kMaxTextBytes);
            EXPECT_TRUE(recipients.empty());  // a line of x is no recipient entry
        }
    }
    // The messages spell the limits out, so changing either constant means changing its message
    // too.
    EXPECT_STREQ(RecordReadText(RecordRead::LineTooLong), "line longer than 1 MiB");
    EXPECT_STREQ(RecordReadText(RecordRead::TextTooLong), "text longer than 16 MiB");
}

}  // namespace
}  // namespace parvox

namespace parvox {
namespace {

// What `parvox verify` reads: every record, and nothing after the last. The record that a line
// break in a name cut (as the phone's backup wrote it before look-alikes) is the one named.
TEST(CheckTransferRecords, NamesTheFirstRecordThatDoesNotReadBackWhole) {
    test::TempDir dir;
    const std::string good = "\"Bo\" <+492> 1";
    struct Case {
        const char* name;
        std::string second;  // the bytes of record 2 of 3
        std::string after;   // bytes after the last record
        // Counted from 1; 0 means that no record failed.
        uint32_t failed;
        std::string text;
    };
    // Returns the bytes of one record without a file header, so that they can be joined or cut
    // before the header is made for the whole.
    auto record = [](const std::string& recipients, const std::string& sender,
                     const std::string& text = "hi\n") {
        test::TransferBytes b;
        b.Record("IPM.SMStext", "Inbox", 1, 2, 3, 4, 0, 0, recipients, sender, text);
        return b.Body();
    };
    // The line break in the recipient's name ends that line at "Smith, and the rest of the name
    // lands in the sender line; the recipient entry is named, as the first field that went wrong.
    // A semicolon splits even inside quotes. A trailing separator leaves an empty piece, which
    // ReadTransferRecord merely counts but this check reports. The cut at 40 falls in the numbers:
    // 12 bytes of class and 6 of folder leave 22 of their 24.
    const Case cases[] = {
        {"whole", record(good, "\"Ann\" <+491>"), "", 0, ""},
        {"no recipients, empty sender name", record("", "\"\" <>"), "", 0, ""},
        {"line break in a recipient's name", record("\"Smith\n John\" <+49> 1", "\"A\" <1>"),
         "", 2, "No.2, a recipient entry does not parse"},
        {"semicolon in a recipient's name", record("\"Smith; John\" <+49> 1", "\"A\" <1>"), "",
         2, "No.2, a recipient entry does not parse"},
        {"trailing separator", record(good + ";", "\"A\" <1>"), "", 2,
         "No.2, a recipient entry does not parse"},
        {"bare sender", record(good, "+491"), "", 2, "No.2, the sender line does not parse"},
        {"line break in the sender's name", record(good, "\"Ann\n Lee\" <+491>"), "", 2,
         "No.2, the sender line does not parse"},
        {"cut short", record(good, "\"A\" <1>").substr(0, 40), "", 2,
         "No.2, unexpected end of file"},
        {"bytes after the last record", record(good, "\"A\" <1>"), "xyz", 0,
         "3 bytes follow the 3 records the header announces and belong to no record."},
        {"one byte after", record(good, "\"A\" <1>"), "x", 0,
         "1 byte follows the 3 records the header announces and belongs to no record."},
    };
    for (const Case& c : cases) {
        test::TransferBytes b;
        b.Raw(record(good, "\"A\" <1>")).Raw(c.second);
        // A record cut short swallows what follows it: it is the last one then.
        if (c.text.find("unexpected end") == std::string::npos)
            b.Raw(record("", "\"\" <>")).Raw(c.after);
        const std::string path = dir.File("check.pvx");
        test::WriteAll(path, b.File(3));
        File f(path, File::Mode::Read);
        uint32_t count = 0;
        ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid) << c.name;
        const TransferFileCheck check = CheckTransferRecords(f, count);
        EXPECT_EQ(check.failedRecord, c.failed) << c.name;
        // Bytes after the last record also make the file not whole, although failedRecord stays 0
        // then.
        EXPECT_EQ(check.Whole(), c.text.empty()) << c.name;
        EXPECT_EQ(TransferFileCheckText(check), c.text) << c.name;
        // The check stops at the failing record and does not count it: a failure in record 2
        // leaves 1.
        EXPECT_EQ(check.recordsRead, c.failed == 0 ? 3u : c.failed - 1) << c.name;
    }
}

}  // namespace
}  // namespace parvox
