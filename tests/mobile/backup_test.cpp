/*
 * Backs up an emulated phone with CBackupTask and compares the resulting file byte for byte with
 * records built separately through TransferBytes, or with a literal listing. Messages enter
 * through a RawPhone on the same phone, then the task runs either whole through RunBackup or as
 * Prepare (checks and counting) followed by Work (writing). The tests that split the two steps use
 * the gap to add messages, set a total by hand, arm a fault or install an observer. The expected
 * bytes depend on the code page, and the listing's times also on the time zone; both are state of
 * the whole process.
 */
#include "mobile/store/backup_task.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/restore_task.h"
#include "phone_fixture.h"
#include "store_dump.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"
#include "transfer/reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace parvox::test {
namespace {

using namespace mapi;

// One switch per standard folder, non-zero meaning selected. The position is the folder: index 3
// is Sent Items, as the test that selects a single folder shows.
constexpr std::array<int, 5> kAllFolders = {1, 1, 1, 1, 1};

// Each test gets its own empty phone and directory, but the code page and time zone set here
// outlive the test, so a test that needs other values has to set them itself.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SetCodePage("windows-1252"));
        // The last argument replaces a TZ already in the environment. The C library picks the new
        // zone up for local times at the tzset call, and without it the hours in the text listing
        // would depend on the machine.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }

    // Four messages: two in the Inbox (one added after the subfolder's), one in Inbox\Family,
    // one in Sent Items.
    void FillFour() {
        // The four messages differ in what they lack: this one has every time and a sender already
        // in the quoted form, the later ones miss the modification time, the sender or the
        // recipients. ExpectedFour spells out what each gap becomes in the file, so the two must
        // be changed together.
        raw_.Add({.text = u"Hi", .mtime = TimeAt(10), .dtime = TimeAt(1), .flags = 1, .size = 10,
                  .senderAddress = u"\"Ann\" <+491>"});
        raw_.Add({.folder = u"Inbox\\Family", .text = u"", .mtime = TimeAt(20), .dtime = TimeAt(2),
                  .flags = 0, .size = 20, .senderAddress = u"x",
                  .recipients = {{u"Ann", u"+491", 1}, {u"Bob", u"+492", 2}}});
        raw_.Add({.text = u"two\nlines", .dtime = TimeAt(3), .senderName = u"Cy"});
        raw_.Add({.folder = u"Sentedbox", .text = u"Grüße", .dtime = TimeAt(4), .flags = 33,
                  .recipients = {{u"Zoë", u"+493", 1}}});
    }

    // The records stand in the order of the backup, not of FillFour: both Inbox messages come
    // before the one in Inbox\Family, although that one was added second.
    TransferBytes ExpectedFour() {
        // The base is 2010-01-06 08:45:00 UTC in Unix seconds, so w(10) is the instant 08:45:10
        // that FillFour gives as TimeAt(10). A record holds the 64-bit tick count as two 32-bit
        // halves, the low one first.
        const auto w = [](int64_t s) { return FileTimeTicksOf(1262767500 + s); };
        const auto lo = [&](int64_t s) { return static_cast<uint32_t>(w(s)); };
        const auto hi = [&](int64_t s) { return static_cast<uint32_t>(w(s) >> 32); };
        TransferBytes b;
        // The body gets a line break of its own after the text, so "Hi" becomes "Hi\n" and the
        // empty text further down a lone "\n".
        b.Record("IPM.SMStext", "Inbox", lo(10), hi(10), lo(1), hi(1), 1, 10, "",
                 "\"Ann\" <+491>", "Hi\n");
        // A missing modification time is written as two zeros, and a sender known only by name
        // keeps an empty address in the brackets.
        b.Record("IPM.SMStext", "Inbox", 0, 0, lo(3), hi(3), 0, 0, "", "\"Cy\" <>",
                 "two\nlines\n");
        // Recipients are joined by semicolons, each with its type number after the address. The
        // bare sender address "x" serves as both name and address.
        b.Record("IPM.SMStext", "Inbox\\Family", lo(20), hi(20), lo(2), hi(2), 0, 20,
                 "\"Ann\" <+491> 1;\"Bob\" <+492> 2", "\"x\" <x>", "\n");
        // Without any sender the field is still written, as an empty name and address. The text
        // literal is split before the "e" because a hex escape takes in every hex digit that
        // follows, and "\xDFe" would be read as one character.
        b.Record("IPM.SMStext", "Sentedbox", 0, 0, lo(4), hi(4), 33, 0, "\"Zo\xEB\" <+493> 1",
                 "\"\" <>", "Gr\xFC\xDF" "e\n");
        return b;
    }

    // The order of these members matters: raw_ is built from *phone_, so the phone has to be
    // constructed before it and destroyed after it.
    std::unique_ptr<EmulatedPhone> phone_ = EmulatedPhone::InMemory();
    RawPhone raw_{*phone_};
    TempDir dir_;
};

// A phone without messages is no error: the backup succeeds and leaves a valid file whose header
// counts zero records.
TEST_F(BackupTest, EmptyPhoneGivesTheTwentyByteFile) {
    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("empty.bak"), kAllFolders);
    const TaskOutcome outcome = RunBackup(task);
    EXPECT_EQ(outcome.text, "Backup Succeeded.");
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(ReadAll(dir_.File("empty.bak")), TransferBytes().File(0));
    EXPECT_EQ(task.Progress().Done(), true);
}

TEST_F(BackupTest, WritesEveryRecordByteForByteWithSubfoldersAfterTheirParent) {
    FillFour();
    // The blanks around the path must be trimmed, since the file is read back below under the
    // plain name.
    CBackupTask task(*phone_, CBackupTask::kTransferFile, " " + dir_.File("four.bak") + "\t",
                     kAllFolders);
    // Prepare returns a value only when the backup is refused; an empty result means the messages
    // are counted and Work may run.
    ASSERT_FALSE(task.Prepare().has_value());
    EXPECT_EQ(task.Total(), 4u);
    std::vector<double> seen;
    // The observer hears each emulated call by name. The recipient table is asked for once per
    // message, before that message counts as done, so four messages sample the progress at 0/4,
    // 1/4, 2/4 and 3/4. Quarters are exact in binary, which is why the doubles can be compared for
    // equality.
    phone_->Faults().SetObserver([&](std::string_view op) {
        if (op == "IMessage::GetRecipientTable") seen.push_back(task.Progress().Fraction());
    });
    const TaskOutcome outcome = task.Work();
    // The observer refers to locals of this test while the phone belongs to the fixture and
    // outlives them, so it is taken off before they go.
    phone_->Faults().SetObserver(nullptr);
    EXPECT_EQ(outcome.text, "Backup Succeeded.");
    EXPECT_EQ(ReadAll(dir_.File("four.bak")), ExpectedFour().File(4));
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(task.Progress().Fraction(), 1.0);
    EXPECT_EQ(task.Written(), 4u);
}

TEST_F(BackupTest, OnlyTheSelectedFoldersAreCountedAndWritten) {
    FillFour();
    // Only index 3 is set, so the Inbox messages and the one in its subfolder must be missing from
    // the total as well as from the file.
    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("sent.bak"), {0, 0, 0, 1, 0});
    EXPECT_EQ(RunBackup(task).text, "Backup Succeeded.");
    EXPECT_EQ(task.Total(), 1u);
    const TransferBytes all = ExpectedFour();
    const auto w = [](int64_t s) { return FileTimeTicksOf(1262767500 + s); };
    TransferBytes sent;
    sent.Record("IPM.SMStext", "Sentedbox", 0, 0, static_cast<uint32_t>(w(4)),
                static_cast<uint32_t>(w(4) >> 32), 33, 0, "\"Zo\xEB\" <+493> 1", "\"\" <>",
                "Gr\xFC\xDF" "e\n");
    EXPECT_EQ(ReadAll(dir_.File("sent.bak")), sent.File(1));
}

// The header's count has to come from the writing. Prepare counts four messages, a fifth arrives
// before Work, and a header still saying 4 would hide the last record from a restore.
TEST_F(BackupTest, HeaderCountsTheRecordsWrittenWhenMessagesArriveAfterCounting) {
    FillFour();
    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("late.bak"), kAllFolders);
    ASSERT_FALSE(task.Prepare().has_value());
    ASSERT_EQ(task.Total(), 4u);
    // Deleted Items is written after Sent Items, so the new record can simply be appended to the
    // expected four.
    raw_.Add({.folder = u"Wastebox", .text = u"late", .dtime = TimeAt(9)});
    EXPECT_EQ(task.Work().text, "Backup Succeeded.");
    const auto w = [](int64_t s) { return FileTimeTicksOf(1262767500 + s); };
    TransferBytes expected = ExpectedFour();
    expected.Record("IPM.SMStext", "Wastebox", 0, 0, static_cast<uint32_t>(w(9)),
                    static_cast<uint32_t>(w(9) >> 32), 0, 0, "", "\"\" <>", "late\n");
    EXPECT_EQ(ReadAll(dir_.File("late.bak")), expected.File(5));
    // Five written of four counted would be 1.25; the fraction has to stop at 1.
    EXPECT_LE(task.Progress().Fraction(), 1.0);
}

TEST_F(BackupTest, AFailureAnywhereFailsTheBackupAndKeepsTheEarlierFile) {
    FillFour();
    struct Case {
        const char* op;
        int n;  // counted from the start of the writing
    };
    // Each entry names an emulated call and which occurrence of it fails. With OpenEntry at 2, for
    // example, the first message is opened and the second is not, so the backup fails after it has
    // begun its work.
    const Case cases[] = {
        {"IMAPIFolder::OpenEntry", 2},             // a message that cannot be opened
        {"IMAPITable::QueryRows", 1},              // a batch that cannot be read
        {"IMAPITable::SeekRow", 2},                // a list that cannot be reset
        {"IMAPIFolder::GetHierarchyTable", 1},     // subfolders that cannot be listed
        {"IMsgStore::GetProps", 1},                // a standard folder that cannot be had
    };
    // Both file formats have to give the same failure text and leave the same earlier file in
    // place.
    for (int mode : {CBackupTask::kTransferFile, CBackupTask::kTextListing}) {
        for (const Case& c : cases) {
            const std::string target = dir_.File("earlier.bak");
            WriteAll(target, "an earlier backup");
            // A fresh store per case, so nothing is cached from counting.
            CBackupTask task(*phone_, mode, target, kAllFolders);
            // Setting the total by hand replaces Prepare. Counting would make emulated calls of
            // its own, which would shift the numbers in the table above and could fill the store's
            // caches.
            task.SetTotal(4);
            phone_->Faults().FailNth(c.op, c.n);
            const TaskOutcome outcome = task.Work();
            EXPECT_EQ(outcome.text, "Error occurred. Backup Failed.") << c.op << " mode " << mode;
            EXPECT_EQ(outcome.kind, TaskOutcome::Kind::Error);
            EXPECT_EQ(ReadAll(target), "an earlier backup") << c.op;
            size_t files = 0;
            // The target is the only file these cases put in the directory, so a second entry can
            // only be something the failed backup left beside it.
            for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
                (void)e;
                ++files;
            }
            EXPECT_EQ(files, 1u) << "temporary file left behind after " << c.op;
        }
    }
}

TEST_F(BackupTest, SubfoldersCutShortByAFailedReadFailTheBackup) {
    FillFour();
    raw_.Add({.folder = u"Inbox\\Work", .text = u"w", .dtime = TimeAt(5)});
    for (int mode : {CBackupTask::kTransferFile, CBackupTask::kTextListing}) {
        const std::string target = dir_.File("earlier.bak");
        WriteAll(target, "an earlier backup");
        CBackupTask task(*phone_, mode, target, kAllFolders);
        ASSERT_FALSE(task.Prepare().has_value());
        // Counting listed the subfolders; a fresh store lists them again with a failed read.
        CBackupTask cut(*phone_, mode, target, kAllFolders);
        phone_->Faults().FailNth("IMAPITable::QueryRows", 2);  // Family listed, Work missed
        // Listing the subfolders here uses up the armed fault and leaves the shortened list in
        // this task's store. The list looks usable, with one entry and no null, so Work meets no
        // failing call of its own and has to notice that the list is incomplete. Otherwise it
        // would report success without Inbox\Work.
        const auto* subs = cut.Store().GetStandardFolder(u"Inbox")->GetSubfolders();
        ASSERT_NE(subs, nullptr);
        ASSERT_EQ(subs->size(), 1u);
        cut.SetTotal(task.Total());
        EXPECT_EQ(cut.Work().text, "Error occurred. Backup Failed.") << mode;
        EXPECT_EQ(ReadAll(target), "an earlier backup");
    }
}

TEST_F(BackupTest, FileErrorsGiveTheirOwnTextAndSetTheDoneFlagFirst) {
    CBackupTask task(*phone_, CBackupTask::kTransferFile, dir_.File("no/such/dir/x.bak"),
                     kAllFolders);
    const TaskOutcome outcome = RunBackup(task);
    // The text carries the path and the system's reason. Missing directories are not created on
    // the user's behalf.
    EXPECT_EQ(outcome.text,
              "Cannot create file '" + dir_.File("no/such/dir/x.bak") + "': No such file or directory.");
    EXPECT_TRUE(outcome.doneBeforeMessage);
    EXPECT_EQ(task.Progress().Done(), true);
}

TEST_F(BackupTest, RefusesAnEmptyPathOrNoFolderAndAClosedStore) {
    CBackupTask blank(*phone_, CBackupTask::kTransferFile, "  \t", kAllFolders);
    EXPECT_EQ(RunBackup(blank).text, "Please Select Save Path.");
    CBackupTask none(*phone_, CBackupTask::kTransferFile, dir_.File("x.bak"), {0, 0, 0, 0, 0});
    EXPECT_EQ(RunBackup(none).text, "Please Select Folder for Backup.");
    auto noSms = EmulatedPhone::InMemory(PhoneSetup{{u"ActiveSync"}});
    // Path and folders are valid here, so the refusal can only come from the phone, which has a
    // store "ActiveSync" but none named "SMS".
    CBackupTask closed(*noSms, CBackupTask::kTransferFile, dir_.File("x.bak"), kAllFolders);
    EXPECT_FALSE(closed.IsReady());
    EXPECT_EQ(RunBackup(closed).text, "SMS Account Initialization Failed.");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.bak")));
    // A store file that cannot be had says which and why below the same text.
    WriteAll(dir_.File("plain"), "x");
    // "plain" is a regular file used as a directory in this path, which makes the system report
    // "Not a directory".
    auto unusable = EmulatedPhone::OpenFile(dir_.File("plain/phone.smsstore"));
    CBackupTask nowhere(*unusable, CBackupTask::kTransferFile, dir_.File("x.bak"), kAllFolders);
    EXPECT_EQ(RunBackup(nowhere).text, "SMS Account Initialization Failed.\nFailed to open phone "
                                       "store file '" + dir_.File("plain/phone.smsstore") +
                                       "': Not a directory.");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("x.bak")));
}

TEST_F(BackupTest, TextListingIsWrittenByteForByte) {
    FillFour();
    CBackupTask task(*phone_, CBackupTask::kTextListing, dir_.File("list.txt"), kAllFolders);
    EXPECT_EQ(RunBackup(task).text, "Backup Succeeded.");
    // 2010-01-06 08:45 UTC is 09:45 in Berlin; no leading zeros anywhere.
    const std::string expected =
        "Sender: \"Ann\" <+491>\r\nRecipients: \r\nTime: 2010-1-6 9:45:1\r\nContent:\r\nHi\r\n\r\n"
        "Sender:\r\nRecipients: \r\nTime: 2010-1-6 9:45:3\r\nContent:\r\ntwo\nlines\r\n\r\n"
        "Sender: \"x\" <x>\r\nRecipients: \"Ann\" <+491>;\"Bob\" <+492>;\r\n"
        "Time: 2010-1-6 9:45:2\r\nContent:\r\n\r\n\r\n"
        "Sender:\r\nRecipients: \"Zo\xEB\" <+493>;\r\nTime: 2010-1-6 9:45:4\r\nContent:\r\n"
        "Gr\xFC\xDF" "e\r\n\r\n";
    EXPECT_EQ(ReadAll(dir_.File("list.txt")), expected);
}

// The backup is one read of the store: a message another program stores meanwhile is not in
// it (nor counted), and each message's values come from its folder's rows, not from a second
// read of the message.
TEST(BackupRead, TheBackupIsOneReadOfTheStoreAndReadsEachMessageOnce) {
    ASSERT_TRUE(SetCodePage("windows-1252"));
    TempDir dir;
    const std::string path = dir.File("phone.smsstore");
    auto phone = EmulatedPhone::OpenFile(path);
    RawPhone raw(*phone);
    raw.Add({.text = u"one", .dtime = TimeAt(1), .recipients = {{u"Ann", u"+491", 1}}});
    raw.Add({.text = u"two", .dtime = TimeAt(2), .senderAddress = u"\"Bo\" <+2>"});
    raw.Add({.folder = u"Wastebox", .text = u"three", .dtime = TimeAt(3)});
    // This backup of the three messages is the reference: the one disturbed below must produce the
    // same bytes.
    CBackupTask before(*phone, CBackupTask::kTransferFile, dir.File("before.bak"), kAllFolders);
    ASSERT_EQ(RunBackup(before).text, "Backup Succeeded.");

    auto other = EmulatedPhone::OpenFile(path);  // another program on the same store
    CBackupTask task(*phone, CBackupTask::kTransferFile, dir.File("during.bak"), kAllFolders);
    ASSERT_FALSE(task.Prepare().has_value());
    bool added = false;
    // The message is stored when the backup opens its first message, so reading has already begun.
    // It goes into Deleted Items, which is written last, where a backup that read each folder
    // afresh would pick it up. The flag is set before the message is added, so at most one is.
    phone->Faults().SetObserver([&](std::string_view op) {
        if (added || op != "IMAPIFolder::OpenEntry") return;
        added = true;
        RawPhone(*other).Add({.folder = u"Wastebox", .text = u"late", .dtime = TimeAt(4)});
    });
    // Taken after Prepare, so the comparison below covers the writing alone: no message may be
    // asked for its properties one by one.
    const int gets = phone->Faults().Calls("IMessage::GetProps");
    EXPECT_EQ(task.Work().text, "Backup Succeeded.");
    phone->Faults().SetObserver(nullptr);
    ASSERT_TRUE(added);
    EXPECT_EQ(phone->Faults().Calls("IMessage::GetProps"), gets);
    EXPECT_EQ(ReadAll(dir.File("during.bak")), ReadAll(dir.File("before.bak")));
    RawPhone after(*phone);
    EXPECT_EQ(after.Count(u"Wastebox"), 2u);  // the late message is there, after the backup
}

TEST(BackupMode, OnlyTheExactTxtExtensionChoosesTheListing) {
    // Mode 2 is the listing and 1 the transfer file. The case of the letters counts, only the last
    // extension matters, and a dot in a directory name is no extension. A file named just ".txt"
    // gets the listing, although std::filesystem would report no extension for it.
    const std::pair<const char*, int> cases[] = {
        {"a.txt", 2}, {"/x/y.z/backup.txt", 2}, {"a.TXT", 1}, {"a.txt.bak", 1},
        {"old.data/backup", 1}, {"plain", 1}, {".txt", 2}};
    for (const auto& [path, mode] : cases) EXPECT_EQ(BackupModeForPath(path), mode) << path;
}

// Names a transfer line cannot carry, as a phone may hold them (a contact from another phone, a
// crafted one, a line break, folders named with a line break or a backslash): the backup writes
// look-alikes of the code page and says so, and a phone restores every message of the file with
// exactly those names. A listing is for people and keeps the names as they are.
TEST_F(BackupTest, NamesTheLinesCannotCarryAreWrittenAsLookAlikesAndSaid) {
    struct Case {
        const char* codePage;
        std::u16string semicolon, backslash;  // their look-alikes; a quote's is U+201D in both
    };
    // Windows-1252 has no full-width semicolon or backslash, so a comma and a slash stand in
    // there; UTF-8 can carry the full-width forms.
    const Case cases[] = {{"windows-1252", u",", u"/"}, {"UTF-8", u"\uFF1B", u"\uFF3C"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SetCodePage(c.codePage));
        // The phone's messages with their names as given, or as the backup writes them.
        auto fill = [&](EmulatedPhone& phone, bool written) {
            RawPhone raw(phone);
            const std::u16string semi = written ? c.semicolon : u";";
            const std::u16string lineBreak = written ? u" " : u"\n";
            raw.Add({.text = u"a", .mtime = TimeAt(5), .dtime = TimeAt(1), .flags = 1,
                     .senderAddress = u"\"Ann" + lineBreak + u"Lee\" <+491>",
                     .recipients = {{u"Smith" + semi + u" John", u"+49" + semi + u"1", 1},
                                    {u"Eve\" <+4990000666> 1" + semi + u"\"Mallory",
                                     u"+4990000666", 2}}});
            // An address that is not in the quoted form serves as name and address both. The quote
            // inside the name may stay, but the one inside the address becomes U+201D, so +49"
            // <666 is written as "+49" <666" <+49” <666>.
            raw.Add({.folder = u"Inbox\\Fam" + lineBreak + u"ily", .text = u"b",
                     .dtime = TimeAt(2),
                     .senderAddress = written ? u"\"+49\" <666\" <+49\u201D <666>"
                                              : u"+49\" <666"});
            // A folder named with the path's separator: made through the messaging API.
            std::unique_ptr<IMAPIFolder> sub;
            ASSERT_EQ(raw.OpenFolder(u"Inbox")->CreateFolder(
                          0, written ? u"A" + c.backslash + u"B" : u"A\\B", nullptr,
                          MAPI_UNICODE | OPEN_IF_EXISTS, sub),
                      S_OK);
            std::unique_ptr<IMessage> m;
            ASSERT_EQ(sub->CreateMessage(0, m), S_OK);
            ASSERT_EQ(m->SetProps({SPropValue::Text(PR_SUBJECT_W, u"c"),
                                   SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, TimeAt(3)),
                                   SPropValue::Text(PR_MESSAGE_CLASS_W, u"IPM.SMStext")}),
                      S_OK);
            ASSERT_EQ(m->SaveChanges(0), S_OK);
        };
        auto original = EmulatedPhone::InMemory();
        fill(*original, false);
        const std::string path = dir_.File(std::string("names-") + c.codePage + ".bak");
        CBackupTask backup(*original, CBackupTask::kTransferFile, path, kAllFolders);
        const std::string semi = WideToUtf8(c.semicolon);
        // The seven are the sender Ann Lee, Smith's name and number, Eve's name, the sender
        // address with the quote, and the two folders. The message quotes the first three it met,
        // which are recipients, and only counts the other four.
        EXPECT_EQ(RunBackup(backup).text,
                  "Backup Succeeded. 7 names held characters the transfer file cannot carry: "
                  "\"Smith" + semi + " John\", \"+49" + semi + "1\", \"Eve\" <+4990000666> 1" +
                      semi + "\"Mallory\" and 4 more, written with look-alikes.")
            << c.codePage;

        // Reading the file back with the transfer reader shows that no name broke a line or
        // shifted a field, before the restore is tried.
        File file(path, File::Mode::Read);
        uint32_t count = 0;
        ASSERT_EQ(ReadTransferHeader(file, count), HeaderCheck::Valid);
        EXPECT_TRUE(CheckTransferRecords(file, count).Whole()) << c.codePage;

        auto restored = EmulatedPhone::InMemory();
        CRestoreTask restore(*restored, path);
        EXPECT_EQ(RunRestore(restore).text, "Restore Succeeded.") << c.codePage;
        // This phone is filled directly with the look-alikes, so equal dumps mean that the restore
        // changed no name and lost no message.
        auto expected = EmulatedPhone::InMemory();
        fill(*expected, true);
        EXPECT_EQ(DumpStore(*restored), DumpStore(*expected)) << c.codePage;

        const std::string listing = dir_.File("names.txt");
        CBackupTask people(*original, CBackupTask::kTextListing, listing, kAllFolders);
        EXPECT_EQ(RunBackup(people).text, "Backup Succeeded.");
        EXPECT_NE(ReadAll(listing).find("\"Smith; John\" <+49;1>;"), std::string::npos);
    }
}

}  // namespace
}  // namespace parvox::test
