// Backup and Restore driven through the window: the file dialogs, the restore question, the
// worker thread under the real progress dialog, the final messages with their icons and the
// order of message and done flag, and a round trip through the PC commands.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/resources/resource.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/task_outcome.h"
#include "mobile/store/phone_seed.h"
#include "mobile/ui/main_frame.h"
#include "mobile/ui/scaling.h"
#include "platform/codepage.h"
#include "scripted_prompter.h"
#include "tests/mobile/phone_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/transfer_bytes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

using namespace mobile;

// Lets the GUI thread run until `done` holds (the worker's message may arrive after the progress
// dialog has closed on the done-before-message paths).
template <typename Pred>
bool ProcessEventsUntil(Pred done) {
    // Each pass handles events for at most 50 ms, and the loop gives up after 20 seconds so that a
    // lost message fails the test instead of hanging it. The condition is evaluated once more for
    // the result, so a timeout returns false.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class CommandsTest : public ::testing::Test {
protected:
    // The code page, DPI and screen size are set before the frame is created, so each test starts
    // its window from the same values whatever an earlier test left behind.
    void SetUp() override {
        ASSERT_TRUE(SetCodePage("windows-1252"));
        SetLogicalDpi({96, 96});
        SetScreenSize({240, 320});
        MakeFrame(*phone_);
    }
    // Replaces the current frame, which lets a test swap in another phone after SetUp. The clock
    // is fixed, so the backup name offered is predictable.
    void MakeFrame(mapi::IMessagingSystem& phone) {
        // 2010-01-06 07:45:00 UTC: 08:45 in Berlin.
        frame_ = std::make_unique<CMainFrame>(
            MobileContext{phone, prompter_, [] { return int64_t{1262763900}; }, nullptr});
        ASSERT_TRUE(frame_->Create());
    }
    // For i = 2 this adds "message c" from +49302 at TimeAt(180). The address takes one digit from
    // i, so n should stay at 10 or below.
    void AddMessages(int n) {
        RawPhone raw(*phone_);
        for (int i = 0; i < n; ++i)
            raw.Add({.text = u"message " + std::u16string(1, char16_t(u'a' + i)),
                     .dtime = TimeAt(60 * (i + 1)),
                     .senderAddress = u"+4930" + std::u16string(1, char16_t(u'0' + i)),
                     .senderName = u"Anna"});
    }
    // Waits for the worker's message, which is the last thing a run shows.
    ShownMessage LastMessage(size_t count = 1) {
        // Messages from an earlier run count too, so a test that runs a second command clears
        // prompter_.messages first; otherwise this returns at once with the old text. After a
        // timeout the check fails and the caller gets an empty message or the last one there is.
        EXPECT_TRUE(ProcessEventsUntil([&] { return prompter_.messages.size() >= count; }));
        return prompter_.messages.empty() ? ShownMessage{} : prompter_.messages.back();
    }
    int MessagesInInbox() { return int(RawPhone(*phone_).Count(u"Inbox")); }

    // Members are destroyed in reverse order, so the frame goes first, while the prompter and the
    // phone it was built on still exist. The temporary folder and the time zone outlast them.
    ScopedTimeZone zone_{"Europe/Berlin"};
    TempDir dir_;
    std::unique_ptr<mapi::EmulatedPhone> phone_ = mapi::EmulatedPhone::InMemory();
    ScriptedPrompter prompter_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(CommandsTest, BackupOffersTheDatedNameAndWritesATransferFile) {
    AddMessages(3);
    const QString path = QString::fromStdString(dir_.File("phone.bak"));
    // Answers are queued before the command, because the prompter has to reply while the command
    // is still running.
    prompter_.fileAnswers.push_back(path);
    frame_->OnBackupMessages();
    ASSERT_EQ(prompter_.fileRequests.size(), 1u);
    const FileRequest& request = prompter_.fileRequests[0];
    EXPECT_EQ(request.title, "Select Save Path.");
    EXPECT_EQ(request.defaultName, "BAK_20100106_0845.bak");
    EXPECT_EQ(request.filter, "Parvox File(*.bak)|*.bak|Text File(*.txt)|*.txt|");
    EXPECT_EQ(request.defaultSuffix, "bak");

    const ShownMessage m = LastMessage();
    EXPECT_EQ(m.text, "Backup Succeeded.");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.doneFlagSeen, 0);  // shown while the worker still holds the dialog open
    EXPECT_EQ(prompter_.messages.size(), 1u);
    // The PC program reads the file independently of the window, so the count of 3 confirms what
    // was really written.
    const CliResult verify = RunCli({"verify", path.toStdString()});
    EXPECT_EQ(verify.out, "valid, 3 records\n") << verify.err;
}

// The outcome box names what the transfer file holds with look-alikes; the file restores.
TEST_F(CommandsTest, BackupSaysWhichNamesTheFileHoldsWithLookAlikes) {
    // The sender's name holds a line break and the recipient's a semicolon. They come back as "Ann
    // Lee" and "Smith, John", with the recipient listed first.
    RawPhone(*phone_).Add({.text = u"hi", .dtime = TimeAt(1), .senderAddress = u"\"Ann\nLee\" <+1>",
                           .recipients = {{u"Smith; John", u"+2", 1}}});
    const QString path = QString::fromStdString(dir_.File("names.bak"));
    prompter_.fileAnswers.push_back(path);
    frame_->OnBackupMessages();
    const ShownMessage m = LastMessage();
    EXPECT_EQ(m.text, "Backup Succeeded. 2 names held characters the transfer file cannot carry: "
                      "\"Smith, John\", \"Ann Lee\", written with look-alikes.");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    const CliResult verify = RunCli({"verify", path.toStdString()});
    EXPECT_EQ(verify.out, "valid, 1 records\n") << verify.err;
}

// X.TXT shows that the match is case-sensitive, and old.data/backup that a dot in a folder name
// does not count as an extension. Both get the transfer format.
TEST_F(CommandsTest, OnlyALowerCaseTxtExtensionWritesAListing) {
    AddMessages(1);
    const struct {
        std::string name;
        bool listing;
    } cases[] = {{"list.txt", true}, {"X.TXT", false}, {"old.data/backup", false}};
    // The backup needs an existing folder; a path in a missing one ends in a file error.
    std::filesystem::create_directories(dir_.Path() / "old.data");
    for (const auto& c : cases) {
        // Without this, the second and third passes would read the first pass's message and open
        // the file before its worker had finished.
        prompter_.messages.clear();
        const std::string path = dir_.File(c.name);
        prompter_.fileAnswers.push_back(QString::fromStdString(path));
        frame_->OnBackupMessages();
        EXPECT_EQ(LastMessage().text, "Backup Succeeded.") << c.name;
        const std::string bytes = ReadAll(path);
        // rfind with position 0 matches only at the start, so this asks whether the file begins
        // with "Sender: ".
        EXPECT_EQ(bytes.rfind("Sender: ", 0) == 0, c.listing) << c.name;
        // A listing must fail verification and a transfer file must pass, so each case is checked
        // from both sides.
        EXPECT_EQ(RunCli({"verify", path}).status == 0, !c.listing) << c.name;
    }
}

TEST_F(CommandsTest, CancelledDialogsTouchNothing) {
    AddMessages(2);
    // Taken after the messages are added, so that any logon made during setup is already in the
    // number and a difference at the end could come only from the commands.
    const int logons = phone_->Faults().Calls("MAPILogonEx");
    frame_->OnBackupMessages();  // no answer: cancelled
    frame_->OnRestoreMessages();
    // Restore chosen but the question answered with Cancel.
    const std::string file = dir_.File("in.bak");
    TransferBytes bytes;
    bytes.Record("IPM.SMStext", "Inbox", 1, 1, LowWordOf(1262767500), HighWordOf(1262767500), 0,
                 0, "", "\"A\" <1>", "x\n");
    WriteAll(file, bytes.File(1));
    prompter_.fileAnswers.push_back(QString::fromStdString(file));
    // The file is picked but the question is answered with no, so the restore must stop between
    // the two steps.
    prompter_.confirmAnswers.push_back(false);
    frame_->OnRestoreMessages();
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0], "Are you sure to restore sms from file:" +
                                          QString::fromStdString(file));
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_EQ(phone_->Faults().Calls("MAPILogonEx"), logons);
    EXPECT_EQ(MessagesInInbox(), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);  // only the restore input
}

TEST_F(CommandsTest, AStoreThatDoesNotOpenIsReportedBeforeAnythingRuns) {
    // This phone is set up with ActiveSync alone, so there is no SMS store for the commands to
    // open.
    auto noSms = mapi::EmulatedPhone::InMemory(mapi::PhoneSetup{{u"ActiveSync"}});
    MakeFrame(*noSms);
    const std::string out = dir_.File("out.bak");
    prompter_.fileAnswers.push_back(QString::fromStdString(out));
    frame_->OnBackupMessages();
    prompter_.fileAnswers.push_back(QString::fromStdString(out));
    prompter_.confirmAnswers.push_back(true);
    frame_->OnRestoreMessages();
    // The messages are counted without processing events first: these failures are shown before
    // the command returns, not from a worker.
    ASSERT_EQ(prompter_.messages.size(), 2u);
    for (const ShownMessage& m : prompter_.messages) {
        EXPECT_EQ(m.text, "SMS Account Initialization Failed.");
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_EQ(m.doneFlagSeen, -1);  // no progress dialog
    }
    // The same path served both commands, and the failed backup must not have created it.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A store file the phone cannot have is named in the box with the system's reason.
TEST_F(CommandsTest, AStoreFileThatCannotBeOpenedIsNamedWithTheReason) {
    // "plain" is an ordinary file, so using it as a folder in the store path makes the system
    // answer "Not a directory". OpenFile still returns a phone and the frame is still created; the
    // failure appears when a command runs.
    WriteAll(dir_.File("plain"), "x");
    const std::string store = dir_.File("plain/phone.smsstore");
    auto unusable = mapi::EmulatedPhone::OpenFile(store);
    MakeFrame(*unusable);
    prompter_.fileAnswers.push_back(QString::fromStdString(dir_.File("out.bak")));
    frame_->OnBackupMessages();
    prompter_.fileAnswers.push_back(QString::fromStdString(dir_.File("in.bak")));
    prompter_.confirmAnswers.push_back(true);
    frame_->OnRestoreMessages();
    ASSERT_EQ(prompter_.messages.size(), 2u);
    for (const ShownMessage& m : prompter_.messages) {
        EXPECT_EQ(m.text, QString::fromStdString(
                              "SMS Account Initialization Failed.\nFailed to open phone store "
                              "file '" + store + "': Not a directory."));
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_EQ(m.doneFlagSeen, -1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out.bak")));
}

TEST_F(CommandsTest, AStoreHeldByAnotherRunIsRefusedWithoutAProgressDialog) {
    AddMessages(1);
    // The reservation stays in a local variable so that it is still held while the command runs.
    const auto held = phone_->ReserveForRun();  // e.g. `parvox phone backup` on the same file
    ASSERT_NE(held, nullptr);
    const std::string out = dir_.File("busy.bak");
    prompter_.fileAnswers.push_back(QString::fromStdString(out));
    frame_->OnBackupMessages();
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, QString::fromUtf8(kTextStoreBusy));
    EXPECT_EQ(prompter_.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(prompter_.messages[0].doneFlagSeen, -1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CommandsTest, RestoreStopsAtAFailingThirdRecord) {
    TransferBytes bytes;
    // Record 3 alone has the class IPM.Note, which the restore rejects. Records 1 and 2 are stored
    // before it and record 4 is not reached, which gives the inbox count of 2.
    for (int i = 1; i <= 4; ++i)
        bytes.Record(i == 3 ? "IPM.Note" : "IPM.SMStext", "Inbox", 1, 1,
                     LowWordOf(1262767500 + i), HighWordOf(1262767500 + i), 0, 0, "",
                     "\"Anna\" <+49301>", "text " + std::to_string(i) + "\n");
    const std::string file = dir_.File("four.bak");
    WriteAll(file, bytes.File(4));
    prompter_.fileAnswers.push_back(QString::fromStdString(file));
    prompter_.confirmAnswers.push_back(true);
    frame_->OnRestoreMessages();
    EXPECT_EQ(prompter_.fileRequests.at(0).title, "Select File Path.");
    EXPECT_EQ(prompter_.fileRequests.at(0).filter,
              "Parvox File(*.bak)|*.bak|PC Export(*.pvx)|*.pvx|All Files(*)|*|");
    const ShownMessage m = LastMessage();
    EXPECT_EQ(m.text, "No.3, Unknow message class name!");
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    // Unlike a validation failure, this error is shown while the flag is still unset, so the
    // progress dialog is open behind it.
    EXPECT_EQ(m.doneFlagSeen, 0);
    EXPECT_EQ(MessagesInInbox(), 2);  // the records before it stay
}

// The dialogs as they show: each filter once, in the command's order, the first one chosen.
TEST_F(CommandsTest, FileDialogsShowTheirFilters) {
    // An empty answer cancels the dialog, but its request is still recorded, and the request is
    // what this test needs. Restore runs first, so index 0 is the open dialog and index 1 the save
    // dialog.
    prompter_.fileAnswers.push_back(std::nullopt);
    frame_->OnRestoreMessages();
    prompter_.fileAnswers.push_back(std::nullopt);
    frame_->OnBackupMessages();
    ASSERT_EQ(prompter_.fileRequests.size(), 2u);
    // Each filter string alternates label and pattern, as in "Text File(*.txt)|*.txt|". Only the
    // labels should reach the list, so three pairs give three entries.
    const QStringList expected[] = {
        {"Parvox File(*.bak)", "PC Export(*.pvx)", "All Files(*)"},
        {"Parvox File(*.bak)", "Text File(*.txt)"},
    };
    for (size_t i = 0; i < 2; ++i) {
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(prompter_.fileRequests[i], i == 1);
        // The file type box is a child widget of Qt's own dialog; a native dialog would not offer
        // it to findChild.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int k = 0; k < types->count(); ++k) shown << types->itemText(k);
        EXPECT_EQ(shown, expected[i]);
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_EQ(dialog->windowTitle(), i ? "Select Save Path." : "Select File Path.");
        dialog->reject();
    }
}

// Restore opened in a folder of PC exports alone starts on "PC Export(*.pvx)", so they show.
TEST_F(CommandsTest, RestoreDialogStartsOnTheEntryThatShowsFiles) {
    // The folder holds a single .pvx file, so the first filter would show nothing and the second
    // is the first with a match.
    TempDir folder;
    std::ofstream(folder.File("SMS_20090601_1200.pvx")) << "x";
    // The current folder belongs to the whole process, so it is saved here and put back at the end
    // for the tests that follow. The checks in between are EXPECTs, which do not leave the test
    // early.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    const FileRequest restore{"Select File Path.", "",
                              "Parvox File(*.bak)|*.bak|PC Export(*.pvx)|*.pvx|All Files(*)|*|", ""};
    EXPECT_EQ(MakeFileDialog(restore, false)->selectedNameFilter(), "PC Export(*.pvx)");
    // Saving a backup keeps its own first entry whatever the folder holds.
    EXPECT_EQ(MakeFileDialog(restore, true)->selectedNameFilter(), "Parvox File(*.bak)");
    QDir::setCurrent(before);
}

TEST_F(CommandsTest, ValidationFailureSetsTheDoneFlagBeforeItsNotice) {
    const std::string file = dir_.File("bad.bak");
    TransferBytes bytes;
    // The record has the class that other restores accept; the digest is what is wrong. An empty
    // inbox at the end therefore shows that validation comes before anything is stored.
    bytes.Record("IPM.SMStext", "Inbox", 1, 1, 2, 2, 0, 0, "", "\"A\" <1>", "x\n");
    WriteAll(file, bytes.FileWithBadDigest(1));
    prompter_.fileAnswers.push_back(QString::fromStdString(file));
    prompter_.confirmAnswers.push_back(true);
    frame_->OnRestoreMessages();
    const ShownMessage m = LastMessage();
    EXPECT_EQ(m.text, "File Validation Failed.");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    // The dialog may already have closed when the notice appears; if open, it saw the flag set.
    EXPECT_NE(m.doneFlagSeen, 0);
    EXPECT_EQ(MessagesInInbox(), 0);
}

TEST_F(CommandsTest, AFileErrorNamesTheFileAndLeavesNoDialogOpen) {
    // The folder "nowhere" is not created, so the output file cannot be opened.
    const std::string missing = dir_.File("nowhere/none.bak");
    prompter_.fileAnswers.push_back(QString::fromStdString(missing));
    frame_->OnBackupMessages();
    const ShownMessage m = LastMessage();
    // Only the presence of the path is checked, which leaves the rest of the wording free.
    EXPECT_NE(m.text.indexOf(QString::fromStdString(missing)), -1) << m.text.toStdString();
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    // Either 1 or -1 is accepted: the flag was set, or the dialog had already gone. A 0 would mean
    // the message came before the flag.
    EXPECT_NE(m.doneFlagSeen, 0);
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

TEST_F(CommandsTest, RoundTripThroughThePcProgramRestoresEveryMessage) {
    // A seeded phone in a store file, backed up through the window; a code page that holds
    // every text of the seeded phone.
    ASSERT_TRUE(SetCodePage("UTF-8"));
    const std::string source = dir_.File("source.smsstore");
    auto phone = mapi::EmulatedPhone::OpenFile(source);
    {
        // The block closes the seeding store before the window starts to use the same phone.
        CSmsStore store(*phone, kSmsStoreName);
        ASSERT_TRUE(SeedPhone(store, 60, 7));
    }
    MakeFrame(*phone);
    const std::string backup = dir_.File("phone.bak");
    prompter_.fileAnswers.push_back(QString::fromStdString(backup));
    frame_->OnBackupMessages();
    ASSERT_EQ(LastMessage().text, "Backup Succeeded.");

    // Into the PC database and out again.
    const std::string db = dir_.File("db.smsdb"), exported = dir_.File("pc.bak");
    // The PC commands get the same code page as the window. With a different one, text could
    // change on the way and show up below as lost and gained lines.
    ASSERT_EQ(RunCli({"--codepage", "UTF-8", "--db", db, "import", backup}).status, 0);
    const CliResult out = RunCli({"--codepage", "UTF-8", "--db", db, "export", exported});
    ASSERT_EQ(out.status, 0) << out.err;

    // Restored through the window into an empty phone.
    const std::string target = dir_.File("target.smsstore");
    auto empty = mapi::EmulatedPhone::OpenFile(target);
    MakeFrame(*empty);
    // The backup's message is still in the list; left there, LastMessage would return it before
    // the restore had finished.
    prompter_.messages.clear();
    prompter_.fileAnswers.push_back(QString::fromStdString(exported));
    prompter_.confirmAnswers.push_back(true);
    frame_->OnRestoreMessages();
    ASSERT_EQ(LastMessage().text, "Restore Succeeded.");

    // The same messages, folder by folder; only the order within a folder may differ.
    auto dump = [](const std::string& store) {
        // The dump gives one line for each message, which is what makes the count of 60 below
        // meaningful.
        const CliResult r = RunCli({"--codepage", "UTF-8", "phone", "--store", store, "dump"});
        // ASSERT needs a function that returns nothing, so inside this lambda a failure can only
        // be recorded with EXPECT.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // set_difference requires sorted input, and sorting also removes the order within a folder
        // from the comparison.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> before = dump(source), after = dump(target);
    EXPECT_EQ(before.size(), 60u);
    std::vector<std::string> lost, gained;
    // Duplicates are counted: a line that occurs twice before and once after is reported as lost
    // once. A changed message appears in both lists, its old form as lost and its new form as
    // gained.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(gained));
    // Reporting line by line names the affected messages, where comparing the two vectors would
    // bury them in the full dumps.
    for (const std::string& line : lost) ADD_FAILURE() << "lost: " << line;
    for (const std::string& line : gained) ADD_FAILURE() << "gained: " << line;
}

}  // namespace
}  // namespace parvox::test
