/*
 * Restores transfer files, most of them built field by field, into emulated phones and checks the
 * messages, the closing text and the progress. The fixture's Restore writes the bytes to a file
 * and runs a new task on it, against phone_ unless another phone is given. phone_ lasts for the
 * whole test, so a second Restore meets the messages of the first. Messages reads a phone back
 * through the store classes as Seen values, in the order of the folder walk, while RawPhone adds
 * or counts messages through the messaging API alone.
 */
#include "mobile/store/backup_task.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/restore_task.h"
#include "transfer/reader.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "phone_fixture.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace std::string_literals;

namespace parvox::test {
namespace {

using namespace mapi;

// The two halves of one FILETIME, joined as (kHigh << 32) | kLow. Tests change the low half to
// give records different delivery times, since a record with the folder and delivery time of a
// stored message is skipped as a duplicate.
constexpr uint32_t kLow = 0x11223344, kHigh = 0x01CA8E2B;  // a time in January 2010

// A message as read back from the phone, for comparisons.
struct Seen {
    // Messages and the expected values fill this struct by position, so the order of the members
    // matters.
    std::u16string folder, text, senderName, senderAddress;
    uint64_t mtime = 0, dtime = 0;
    uint32_t flags = 0, size = 0;
    std::vector<std::tuple<std::u16string, std::u16string, int32_t>> recipients;
    // The defaulted comparison covers all members, so a field added here is compared without
    // further work.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Opens a store of its own on each call, so it reads what the phone holds now and not what an
// earlier store object had loaded.
std::vector<Seen> Messages(IMessagingSystem& phone) {
    CSmsStore store(phone, u"SMS");
    std::vector<Seen> out;
    ForEachFolder(store, [&](CSmsFolder& folder) {
        CSmsMessageList* list = folder.GetMessageList();
        EXPECT_TRUE(list && list->Reset());
        while (list->Next()) {
            CSmsMessage& m = *list->Current();
            Seen s{folder.GetPath(), m.Text(), m.SenderName(), m.SenderAddress(),
                   m.LastModificationTime().Ticks(), m.DeliveryTime().Ticks(), m.Flags(), m.Size(),
                   {}};
            for (const CSmsRecipient& r : *m.GetRecipients())
                s.recipients.emplace_back(r.name, r.address, r.type);
            out.push_back(std::move(s));
        }
        return true;
    });
    return out;
}

class RestoreTest : public ::testing::Test {
protected:
    // The records hold single bytes such as 0xFC for "ü", which are read by this code page.
    void SetUp() override { ASSERT_TRUE(SetCodePage("windows-1252")); }

    // Each call overwrites the same file; only the phone carries anything over from one call to
    // the next.
    TaskOutcome Restore(const std::string& bytes, IMessagingSystem* phone = nullptr) {
        const std::string path = dir_.File("in.bak");
        WriteAll(path, bytes);
        CRestoreTask task(phone ? *phone : *phone_, path);
        return RunRestore(task);
    }

    // A record with everything well-formed; `dlow` picks the delivery time.
    static TransferBytes& Good(TransferBytes& b, uint32_t dlow, const std::string& text = "hi\n",
                               const std::string& folder = "Inbox") {
        // The numbers are the low and high half of the modification time, the same for the
        // delivery time, then flags and size. Two calls with the same dlow and folder make
        // duplicates.
        return b.Record("IPM.SMStext", folder, 1, 2, dlow, kHigh, 1, 40, "\"Ann\" <+491> 1",
                        "\"Bob\" <+492>", text);
    }

    std::unique_ptr<EmulatedPhone> phone_ = EmulatedPhone::InMemory();
    TempDir dir_;
};

TEST_F(RestoreTest, RestoresEveryFieldAndGivesBackTheTextThatWasBackedUp) {
    TransferBytes b;
    // The text literal is split before the "e" because a hex escape would take it as one more
    // digit. Of the two line feeds at the end of the text one is taken off, so "Grüße" keeps one.
    b.Record("IPM.SMStext", "Inbox", 7, 8, kLow, kHigh, 5, 99,
             "\"Ann\" <+491> 1;\"Zo\xEB\" <+493> 2", "\"J\xFCrgen\" <+494>", "Gr\xFC\xDF" "e\n\n");
    // The carriage return after the class name is dropped before the name is checked, and a text
    // without a line feed at its end stays whole.
    b.Record("IPM.SMStext\r", "Sentedbox", 0, 0, kLow + 1, kHigh, 0, 0, "", "\"\" <>", "no lf");
    const TaskOutcome outcome = Restore(b.File(2));
    EXPECT_EQ(outcome.text, "Restore Succeeded.");
    EXPECT_TRUE(outcome.Succeeded());
    const std::vector<Seen> got = Messages(*phone_);
    ASSERT_EQ(got.size(), 2u);
    const uint64_t dtime = (uint64_t{kHigh} << 32) | kLow;
    EXPECT_EQ(got[0], (Seen{u"Inbox", u"Grüße\n", u"Jürgen", u"+494", (uint64_t{8} << 32) | 7,
                            dtime, 5, 99, {{u"Ann", u"+491", 1}, {u"Zoë", u"+493", 2}}}));
    EXPECT_EQ(got[1], (Seen{u"Sentedbox", u"no lf", u"", u"", 0, dtime + 1, 0, 0, {}}));
}

TEST_F(RestoreTest, BackupRestoreBackupGivesTheSameFile) {
    auto source = EmulatedPhone::InMemory();
    RawPhone raw(*source);
    raw.Add({.text = u"Hi\nthere", .mtime = TimeAt(9), .dtime = TimeAt(1), .flags = 1, .size = 12,
             .senderAddress = u"+4917", .senderName = u"Ann"});
    raw.Add({.folder = u"Inbox\\Family\\Old", .text = u"", .dtime = TimeAt(2),
             .recipients = {{u"Zoë", u"+49", 1}, {u"", u"x", 0}}});
    // Restore takes one line feed off a text, so this ending survives only if the backup adds one
    // of its own.
    raw.Add({.folder = u"Draft", .text = u"draft ends with LF\n", .flags = 8});
    // The address itself looks like a quoted name with a bracketed address, so the sender line has
    // to be parsed without mistaking the inner part for the outer one.
    raw.Add({.folder = u"Wastebox", .text = u"€ 5", .dtime = TimeAt(3),
             .senderAddress = u"\"Tom\" <+1>"});
    const std::string first = dir_.File("first.bak"), second = dir_.File("second.bak");
    CBackupTask backup(*source, CBackupTask::kTransferFile, first, {1, 1, 1, 1, 1});
    ASSERT_EQ(RunBackup(backup).text, "Backup Succeeded.");
    CRestoreTask restore(*phone_, first);
    ASSERT_EQ(RunRestore(restore).text, "Restore Succeeded.");
    CBackupTask again(*phone_, CBackupTask::kTransferFile, second, {1, 1, 1, 1, 1});
    ASSERT_EQ(RunBackup(again).text, "Backup Succeeded.");
    EXPECT_EQ(ReadAll(second), ReadAll(first));
    const std::vector<Seen> got = Messages(*phone_);
    ASSERT_EQ(got.size(), 4u);
    // The walk gives Draft, Inbox, Inbox\Family\Old, Wastebox, so the nested message is at index
    // 2.
    EXPECT_EQ(got[0].folder, u"Draft");
    EXPECT_EQ(got[0].text, u"draft ends with LF\n");
    EXPECT_EQ(got[2].folder, u"Inbox\\Family\\Old");
}

TEST_F(RestoreTest, RestoringTwiceAddsNothingButZeroTimesAreAlwaysRestored) {
    TransferBytes b;
    Good(b, kLow);
    // Standard keys and subfolder names match whatever their case: this record and the next go to
    // the same folder, which keeps the spelling it was created with.
    Good(b, kLow + 1, "x\n", "inbox\\Family");
    // A delivery time of zero never counts as a duplicate, so each run adds this message again.
    b.Record("IPM.SMStext", "INBOX\\family", 0, 0, 0, 0, 0, 0, "", "\"\" <>", "no time\n");
    const std::string file = b.File(3);
    ASSERT_EQ(Restore(file).text, "Restore Succeeded.");
    ASSERT_EQ(Restore(file).text, "Restore Succeeded.");
    RawPhone raw(*phone_);
    EXPECT_EQ(raw.Count(u"Inbox"), 1u);
    EXPECT_EQ(raw.Count(u"Inbox\\Family"), 3u);  // one timed, the untimed one twice
    CSmsStore store(*phone_, u"SMS");
    EXPECT_EQ(store.GetStandardFolder(u"Inbox")->GetSubfolders()->size(), 1u);
}

TEST_F(RestoreTest, DuplicatesSkipEveryCheckButAllTheirFieldsAreRead) {
    TransferBytes seed;
    Good(seed, kLow);
    ASSERT_EQ(Restore(seed.File(1)).text, "Restore Succeeded.");
    TransferBytes b;
    // The class, recipients and sender would each fail the run, but folder and delivery time match
    // the seeded message, so they are not checked. They still have to be read to the end, or the
    // next record would start in the wrong place.
    b.Record("bogus class", "Inbox", 0, 0, kLow, kHigh, 0, 0, "not a recipient;", "bare number",
             "dup text with \r\n inside\n");
    Good(b, kLow + 1, "after\n");
    EXPECT_EQ(Restore(b.File(2)).text, "Restore Succeeded.");
    const std::vector<Seen> got = Messages(*phone_);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, u"after");
}

// Each case puts its record between two good ones on a phone of its own. The single message left
// at the end shows both that the failing record stored nothing and that the third was not reached.
TEST_F(RestoreTest, AFailingRecordStopsTheRunWithItsNumberAndText) {
    struct Case {
        std::string name;
        std::function<void(TransferBytes&)> record;
        std::string error;
        const char* fault = nullptr;
    };
    // Differs from the delivery times of the first and third record; as a duplicate the record
    // would skip the checks under test.
    const uint32_t d = kLow + 5;
    // In "long sender" the line is cut to 1023 bytes, the opening quote and 1022 letters, so the
    // closing quote and the address are lost. In "no key" the file holds the byte 0xFC, while the
    // error text gives the same letter in UTF-8.
    const Case cases[] = {
        {"class", [&](TransferBytes& b) { b.Record("IPM.SMSText", "Inbox", 0, 0, d, kHigh, 0, 0, "", "\"\" <>", "\n"); },
         "Unknow message class name!"},
        {"empty folder", [&](TransferBytes& b) { b.Record("IPM.SMStext", "", 0, 0, d, kHigh, 0, 0, "", "\"\" <>", "\n"); },
         "Read folder line error!"},
        {"no key", [&](TransferBytes& b) { b.Record("IPM.SMStext", "Junk\\F\xFC", 0, 0, d, kHigh, 0, 0, "", "\"\" <>", "\n"); },
         "Create folder 'Junk\\F\xC3\xBC' error!"},
        {"trailing ;", [&](TransferBytes& b) { b.Record("IPM.SMStext", "Inbox", 0, 0, d, kHigh, 0, 0, "\"A\" <1> 1;", "\"\" <>", "\n"); },
         "Parse recipient error!"},
        {"no type", [&](TransferBytes& b) { b.Record("IPM.SMStext", "Inbox", 0, 0, d, kHigh, 0, 0, "\"A\" <1>", "\"\" <>", "\n"); },
         "Parse recipient error!"},
        {"bare sender", [&](TransferBytes& b) { b.Record("IPM.SMStext", "Inbox", 0, 0, d, kHigh, 0, 0, "", "+4917", "\n"); },
         "Parse sender info error!"},
        {"long sender", [&](TransferBytes& b) { b.Record("IPM.SMStext", "Inbox", 0, 0, d, kHigh, 0, 0, "", "\"" + std::string(1030, 'a') + "\" <x>", "\n"); },
         "Parse sender info error!"},
        {"create", [&](TransferBytes& b) { Good(b, d); }, "Create message error!", "IMAPIFolder::CreateMessage"},
        {"save", [&](TransferBytes& b) { Good(b, d); }, "Save sms error!", "IMessage::SetProps"},
        {"recipients", [&](TransferBytes& b) { Good(b, d); }, "Save sms error!", "IMessage::ModifyRecipients"},
        {"text beyond the limit", [&](TransferBytes& b) { Good(b, d, std::string(kMaxTextBytes + 1, 't')); },
         "Text longer than 16 MiB!"},
        {"text beyond the file", [&](TransferBytes& b) {
             // Written field by field so that the length can disagree with the bytes that follow.
             // The length is also above the text limit, yet the end of the file is what gets
             // reported.
             b.Line("IPM.SMStext").Line("Inbox").U32(0).U32(0).U32(d).U32(kHigh).U32(0).U32(0);
             b.Line("").Line("\"\" <>").U32(0xFFFFFFFF).Raw("abc");
         },
         "Unexpected end of file!"},
    };
    for (const Case& c : cases) {
        auto phone = EmulatedPhone::InMemory();
        TransferBytes b;
        Good(b, kLow);
        c.record(b);
        Good(b, kLow + 9);
        if (c.fault) phone->Faults().FailNth(c.fault, 2);  // the first record's call passes
        const TaskOutcome outcome = Restore(b.File(3), phone.get());
        EXPECT_EQ(outcome.text, "No.2, " + c.error) << c.name;
        EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Error);
        const std::vector<Seen> got = Messages(*phone);
        // The first record stays; the failing one is not stored at all.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].dtime, (uint64_t{kHigh} << 32) | kLow);
    }
}

TEST_F(RestoreTest, LinesAreCutAt1023BytesAndCarriageReturnsDropped) {
    TransferBytes b;
    const std::string longName(1100, 'F');
    // "Inbox\" takes 6 of the 1023 bytes kept, which leaves 1017 of the 1100 letters for the name.
    // The rest of the line is skipped, as the fields after it still read correctly. The s suffix
    // on the text keeps the bytes after its zero byte.
    b.Record("IPM.\rSMStext", "Inbox\\" + longName, 0, 0, kLow, kHigh, 0, 0, "",
             "\"A\r\" <x>\r", "ab\0cd\n"s);
    ASSERT_EQ(Restore(b.File(1)).text, "Restore Succeeded.");
    CSmsStore store(*phone_, u"SMS");
    const auto* subs = store.GetStandardFolder(u"Inbox")->GetSubfolders();
    ASSERT_EQ(subs->size(), 1u);
    EXPECT_EQ((*subs)[0]->Name().size(), 1023u - 6u);
    const std::vector<Seen> got = Messages(*phone_);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, u"ab");  // up to the zero byte
    EXPECT_EQ(got[0].senderName, u"A");
}

TEST_F(RestoreTest, ARecordCutShortByTheEndOfTheFileFailsAndStoresNothing) {
    TransferBytes b;
    b.Line("IPM.SMStext").Line("Inbox").U32(0).U32(0).U32(kLow).U32(kHigh).U32(0).U32(0);
    b.Line("").Raw("\"A\" <x>\r");  // the last line ends with CR at the end of the file
    EXPECT_EQ(Restore(b.File(1)).text, "No.1, Unexpected end of file!");
    EXPECT_TRUE(Messages(*phone_).empty());
    TransferBytes times;
    // Only two of the four bytes of the delivery time's low half are there.
    times.Line("IPM.SMStext").Line("Inbox").U32(0).U32(0).Raw("ab");
    EXPECT_EQ(Restore(times.File(1)).text, "No.1, Unexpected end of file!");
    TransferBytes more;
    Good(more, kLow);
    // The file announces two records but holds one. With nothing left to read, the second ends
    // with the same text as an empty folder line.
    EXPECT_EQ(Restore(more.File(2)).text, "No.2, Read folder line error!");
}

TEST_F(RestoreTest, AFileThatFailsValidationTouchesNothing) {
    TransferBytes b;
    // The record names a new subfolder, so a restore that began before the digest was checked
    // would show in the folder list even without a message.
    Good(b, kLow, "x\n", "Inbox\\New");
    const TaskOutcome outcome = Restore(b.FileWithBadDigest(1));
    EXPECT_EQ(outcome.text, "File Validation Failed.");
    EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Notice);
    EXPECT_TRUE(outcome.doneBeforeMessage);
    CSmsStore store(*phone_, u"SMS");
    EXPECT_TRUE(store.GetStandardFolder(u"Inbox")->GetSubfolders()->empty());
    EXPECT_TRUE(Messages(*phone_).empty());
    // No records with a valid digest is a success, not an error.
    EXPECT_EQ(Restore(TransferBytes().File(0)).text, "Restore Succeeded.");
    EXPECT_EQ(Restore("short").text, "File Validation Failed.");
}

TEST_F(RestoreTest, ProgressIsSetBeforeEachRecord) {
    TransferBytes b;
    // The delivery times differ, so each record creates a message and the observer below is called
    // once per record.
    for (uint32_t i = 0; i < 4; ++i) Good(b, kLow + i);
    WriteAll(dir_.File("four.bak"), b.File(4));
    // Made here and not through Restore because the observer needs the task to read its progress.
    CRestoreTask task(*phone_, dir_.File("four.bak"));
    std::vector<double> seen;
    phone_->Faults().SetObserver([&](std::string_view op) {
        if (op == "IMAPIFolder::CreateMessage") seen.push_back(task.Progress().Fraction());
    });
    EXPECT_EQ(RunRestore(task).text, "Restore Succeeded.");
    // The observer refers to locals of this test, while phone_ outlives them.
    phone_->Faults().SetObserver(nullptr);
    // At the first record the value is already 1/4, not 0. Quarters are exact in binary, so the
    // doubles can be compared for equality.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(task.Progress().Done(), true);
}

TEST_F(RestoreTest, RefusalsAndFileErrors) {
    CRestoreTask blank(*phone_, "");
    EXPECT_EQ(RunRestore(blank).text, "Please Select File Path.");
    // The spaces around the path are trimmed, and the error shows the trimmed path.
    CRestoreTask missing(*phone_, "  " + dir_.File("missing.bak") + " ");
    const TaskOutcome outcome = RunRestore(missing);
    EXPECT_EQ(outcome.text,
              "Cannot open file '" + dir_.File("missing.bak") + "': No such file or directory.");
    EXPECT_TRUE(outcome.doneBeforeMessage);
    // This phone has no store named "SMS". The path is the missing file again, so the text shows
    // that the store is checked before the file is opened.
    auto noSms = EmulatedPhone::InMemory(PhoneSetup{{u"Other"}});
    CRestoreTask closed(*noSms, dir_.File("missing.bak"));
    EXPECT_EQ(RunRestore(closed).text, "SMS Account Initialization Failed.");
}

}  // namespace
}  // namespace parvox::test
