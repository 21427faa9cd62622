/*
 * Checks the writing half of the transfer format, first against bytes put together by
 * TransferBytes and then by reading a file back. A file is written in a fixed sequence:
 * placeholder, count, records, then FinishTransferFile. The Manager form stores the text as it is,
 * while the Mobile form ends it with an LF.
 */
#include "transfer/address.h"
#include "transfer/reader.h"
#include "transfer/writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::ReadAll;
using test::TempDir;
using test::TransferBytes;

// The two times differ in both halves, so a mixed-up half would show. The flag of -2 has to be
// stored as 0xFFFFFFFE.
CSmsRec SampleRecord() {
    CSmsRec rec;
    rec.MsgClass = "IPM.SMStext";
    rec.Folder = "Sentedbox\\Work";
    rec.LWMTime = 0x11111111;
    rec.HWMTime = 0x01cb0000;
    rec.LWDTime = 0x22222222;
    rec.HWDTime = 0x01cb0001;
    rec.MsgFlag = -2;
    rec.MsgSize = 160;
    rec.Sender = "Anna";
    rec.SendAddress = "+4912345";
    rec.Subject = "line one\nline two\n";
    return rec;
}

// The second recipient has no name, which is written as an empty pair of quotes and not left out.
CSmsRecRecipients SampleRecipients() {
    CSmsRecRecipients r(2);
    r[0].RecName = "Bob";
    r[0].RecAddress = "555";
    r[0].RecFlag = 1;
    r[1].RecAddress = "556";
    r[1].RecFlag = 2;
    return r;
}

TEST(TransferWriter, ManagerFormIsTheStoredBytes) {
    TransferBytes expected;
    expected.Record("IPM.SMStext", "Sentedbox\\Work", 0x11111111, 0x01cb0000, 0x22222222,
                    0x01cb0001, 0xFFFFFFFEu, 160, "\"Bob\" <555> 1;\"\" <556> 2",
                    "\"Anna\" <+4912345>", "line one\nline two\n");
    LineNames names;
    EXPECT_EQ(EncodeTransferRecord(ManagerRecordFields(SampleRecord(), SampleRecipients(), names)),
              expected.Body());

    CSmsRec empty;
    TransferBytes none;
    // A record without a sender still gets the quotes and brackets; a blank line would not parse
    // as a sender when read back.
    none.Record("", "", 0, 0, 0, 0, 0, 0, "", "\"\" <>", "");
    EXPECT_EQ(EncodeTransferRecord(ManagerRecordFields(empty, {}, names)), none.Body());
    EXPECT_EQ(names.Note(), "");  // nothing in them needed a look-alike
}

TEST(TransferWriter, WholeFileSequenceAndMobileForm) {
    TempDir dir;
    const std::string path = dir.File("out.bak");
    {
        File f(path, File::Mode::CreateWrite);
        WriteTransferPlaceholder(f);
        f.WriteU32(3);  // announced before writing; corrected below
        TransferRecordFields fields;
        fields.msgClass = "IPM.SMStext";
        fields.folder = "Inbox";
        fields.sender = FormatSenderText("", "555");
        fields.text = "";  // an empty text is written as the LF alone
        WriteMobileTransferRecord(f, fields);
        fields.text = "hi";
        WriteMobileTransferRecord(f, fields);
        // The count can be corrected after the records are written. Finishing comes last because
        // the digest depends on the final length of the file.
        RewriteTransferCount(f, 2);
        FinishTransferFile(f);
        f.Close();
    }
    TransferBytes expected;
    expected.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"\" <555>", "\n");
    expected.Record("IPM.SMStext", "Inbox", 0, 0, 0, 0, 0, 0, "", "\"\" <555>", "hi\n");
    EXPECT_EQ(ReadAll(path), expected.File(2));
}

TEST(TransferWriter, EmptyFileIsTwentyBytesAndReadsBack) {
    TempDir dir;
    const std::string path = dir.File("empty.pvx");
    {
        // The inner block ends the File's life, so the file is closed before it is read back.
        File f(path, File::Mode::CreateWrite);
        WriteTransferPlaceholder(f);
        f.WriteU32(0);
        FinishTransferFile(f);
    }
    EXPECT_EQ(ReadAll(path), TransferBytes().File(0));
    // The count takes 4 bytes, so the placeholder holds 16 for the digest.
    EXPECT_EQ(ReadAll(path).size(), 20u);
}

// Covers what the byte comparison cannot: that the reader takes the writer's digest and finds the
// same values, including a negative flag and a recipient without a name.
TEST(TransferWriter, ManagerRoundTripThroughReader) {
    TempDir dir;
    const std::string path = dir.File("rt.pvx");
    {
        File f(path, File::Mode::CreateWrite);
        WriteTransferPlaceholder(f);
        f.WriteU32(1);
        LineNames names;
        WriteTransferRecord(f, SampleRecord(), SampleRecipients(), names);
        FinishTransferFile(f);
    }
    File f(path, File::Mode::Read);
    uint32_t count = 0;
    ASSERT_EQ(ReadTransferHeader(f, count), HeaderCheck::Valid);
    CSmsRec rec;
    CSmsRecRecipients recipients;
    ASSERT_EQ(ReadTransferRecord(f, rec, recipients), RecordRead::Ok);
    const CSmsRec want = SampleRecord();
    EXPECT_EQ(rec.Subject, want.Subject);
    EXPECT_EQ(rec.Folder, want.Folder);
    EXPECT_EQ(rec.MsgFlag, want.MsgFlag);
    EXPECT_EQ(rec.LWDTime, want.LWDTime);
    ASSERT_EQ(recipients.size(), 2u);
    EXPECT_EQ(recipients[1].RecAddress, "556");
    EXPECT_EQ(recipients[1].RecFlag, 2);
}

}  // namespace
}  // namespace parvox
