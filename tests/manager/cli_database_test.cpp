#include "cli/cli.h"
#include "cli/cmd_database.h"
#include "cli/progress_bar.h"
#include "manager/database/tallies.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/data_home.h"

#include <filesystem>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

class DatabaseCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
    }
    int Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--db", dir.File("db.smsdb")});
        out.str("");
        err.str("");
        std::istringstream in(input);
        return cli::Run(args, out, err, in, terminal);
    }
    std::string Import3() {
        TransferBytes b;
        AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "a\tb\r\nc\\d");
        AddMessage(b, "Sentedbox", kMay1 + 60, "\"Ann\" <+1> 1", "\"Me\" <+900>", "reply");
        AddMessage(b, "Draft", kMay1 + 120, "\"Bo\" <+2> 1", "\"Me\" <+900>", "later");
        const std::string path = dir.File("in.pvx");
        test::WriteAll(path, b.File(3));
        return path;
    }
    test::TempDir dir;
    std::ostringstream out, err;
    bool terminal = false;  // standard error is a terminal
};

TEST_F(DatabaseCommands, ImportTreeAndPage) {
    const std::string file = Import3();
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 3 messages added, 0 already stored.\n");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_EQ(out.str(),
              "Folders\n  Drafts(1)\n  Inbox(1)\n  Outbox(0)\n  Sent Items(1)\n"
              "  Deleted Items(0)\nContacts\n  +1(Ann)\n  +2(Bo)\n");
    ASSERT_EQ(Run({"page", "--contact", "+1"}), 0);
    EXPECT_EQ(out.str(),
              "Page: 1/1\n"
              "Ann<+1> \t\t2009-05-01 10:30:00\t1\ta\\tb\\r\\nc\\\\d\n"
              "\t\"Ann\"<+1>\t2009-05-01 10:31:00\t2\treply\n");
    ASSERT_EQ(Run({"page", "--folder", "Draft", "--page", "7"}), 0);
    EXPECT_EQ(out.str(), "Page: 1/1\nMe<+900> \t\"Bo\"<+2>\t2009-05-01 10:32:00\t3\tlater\n");
    ASSERT_EQ(Run({"page", "--folder", "Outbox"}), 0);
    EXPECT_EQ(out.str(), "Page: 0/0\n");
}

TEST_F(DatabaseCommands, FailuresGoToStandardError) {
    const std::string missing = dir.File("none.bak");
    EXPECT_EQ(Run({"import", missing}), 1);
    EXPECT_EQ(err.str(), "Cannot open file '" + missing + "': No such file or directory.\n");
    test::WriteAll(dir.File("bad.pvx"), std::string(30, 'x'));
    EXPECT_EQ(Run({"import", dir.File("bad.pvx")}), 1);
    EXPECT_EQ(err.str(), "File Validation Failed.\n");
    EXPECT_EQ(Run({"export", dir.File("no/dir/x.pvx")}), 1);
    EXPECT_NE(err.str().find("Cannot create file"), std::string::npos);
    EXPECT_EQ(Run({"page", "--folder", "Inbox%"}), 2);
    EXPECT_EQ(Run({"delete", "x1"}), 2);
    EXPECT_EQ(Run({"edit", "1"}), 2);
}

// A file error names the file as the file system spells it; the code page of the messages
// must not garble it on the way to the terminal.
TEST_F(DatabaseCommands, FileErrorsKeepNonAsciiFileNames) {
    const std::string missing = dir.File("r\u00e9sum\u00e9.pvx");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", missing},
          std::vector<std::string>{"export", dir.File("n\u00f6/x.pvx")}}) {
        EXPECT_EQ(Run({"--codepage", "windows-1252", args[0], args[1]}), 1);
        EXPECT_NE(err.str().find("'" + args[1] + "'"), std::string::npos) << err.str();
    }
}

// A question answered anything but yes, or not answered at all (standard input at its end, as
// from /dev/null), deletes nothing, says so and fails, so that a script cannot take it for a
// deletion.
TEST_F(DatabaseCommands, DeletionsAskUnlessYes) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    struct Case {
        std::vector<std::string> args;
        std::string answer;
        int status;
        std::string wantTree;  // the first lines of the tree afterwards
    };
    const std::string untouched = "Folders\n  Drafts(1)\n  Inbox(1)\n";
    const Case cases[] = {
        {{"delete-all"}, "n\n", 1, untouched},
        {{"delete-all"}, "", 1, untouched},
        {{"delete-contact", "+1"}, "no\n", 1, untouched},
        {{"delete-contact", "+1"}, "", 1, untouched},
        {{"delete", "1"}, "\n", 1, untouched},
        {{"delete", "1"}, "", 1, untouched},
        {{"delete", "1"}, "yes\n", 0, "Folders\n  Drafts(1)\n  Inbox(0)\n"},
        {{"delete-contact", "+1", "--yes"}, "", 0, "Folders\n  Drafts(1)\n  Inbox(0)\n"},
        {{"delete-all"}, "Y\n", 0, "Folders\n  Drafts(0)\n  Inbox(0)\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.args, c.answer), c.status) << c.args[0] << " " << err.str();
        EXPECT_EQ(err.str(), c.status == 0 ? "" : "Nothing deleted.\n") << c.args[0];
        EXPECT_EQ(out.str().find("[y/N]") != std::string::npos, c.args.back() != "--yes");
        if (c.args[0] == "delete-all") {  // the warning's second line starts at "Click 'OK'"
            EXPECT_EQ(out.str().rfind("Are you sure to delete all folders' messages?\nClick 'OK' "
                                      "and all messages will be lost! [y/N] ",
                                      0),
                      0u)
                << out.str();
        }
        ASSERT_EQ(Run({"tree"}), 0);
        EXPECT_EQ(out.str().substr(0, c.wantTree.size()), c.wantTree) << c.args[0];
    }
}

// A contact whose received messages already lie in Deleted Items leaves the tree with them; the
// question says so first, and the summary counts them apart.
TEST_F(DatabaseCommands, DeleteContactTakesItsMessagesInDeletedItems) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Dee\" <+4>", "hello");
    AddMessage(b, "Wastebox", kMay1 + 60, "\"Me\" <+900> 1", "\"Dee\" <+4>", "old news");
    AddMessage(b, "Sentedbox", kMay1 + 120, "\"Eve\" <+5> 1", "\"Me\" <+900>", "to Eve");
    test::WriteAll(dir.File("dee.pvx"), b.File(3));
    ASSERT_EQ(Run({"import", dir.File("dee.pvx")}), 0) << err.str();
    const std::string contacts = "Contacts\n  +4(Dee)\n  +5(Eve)\n";
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_NE(out.str().find(contacts), std::string::npos) << out.str();
    ASSERT_EQ(Run({"delete-contact", "+4"}, "y\n"), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Confirm to delete this contact and its SMS messages ?\n"
              "Its 1 received message in Deleted Items is deleted too. [y/N] "
              "Deleted 1 message of +4. Also deleted its 1 received message in Deleted Items.\n");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_NE(out.str().find("  Inbox(0)\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Deleted Items(0)\nContacts\n  +5(Eve)\n"), std::string::npos)
        << out.str();
    // Nothing of it is left to delete.
    EXPECT_EQ(Run({"delete-contact", "+4", "--yes"}), 1);
    EXPECT_EQ(err.str(), "No messages of +4: nothing deleted.\n");
}

// One parser for every command: --opt=VALUE works as --opt VALUE does, and a repeated or
// unknown option is a usage error that changes nothing.
TEST_F(DatabaseCommands, OptionsTakeBothFormsAndRefuseRepeats) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    ASSERT_EQ(Run({"page", "--folder", "Inbox"}), 0);
    const std::string inbox = out.str();
    ASSERT_EQ(Run({"page", "--folder=Inbox", "--page=1"}), 0) << err.str();
    EXPECT_EQ(out.str(), inbox);
    ASSERT_EQ(Run({"page", "--contact=+1"}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, 10), "Page: 1/1\n");
    const std::vector<std::vector<std::string>> refused = {
        {"delete-all", "--yes", "--yes"},
        {"delete-all", "--yes=1"},
        {"delete", "1", "--yes", "--yes"},
        {"delete", "1", "--force"},
        {"delete-contact", "+1", "--yes", "--yes"},
        {"page", "--folder", "Inbox", "--folder", "Draft"},
        {"page", "--folder=Inbox", "--contact=+1"},
        {"page", "--folder"},
        {"tree", "--all"},
        {"export", "--bogus", dir.File("x.pvx")},
    };
    for (const auto& args : refused) {
        EXPECT_EQ(Run(args), 2) << args[0] << " " << args[1];
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("Try 'parvox --help'."), std::string::npos);
    }
    EXPECT_EQ(err.str().substr(0, 26), "parvox: export: unknown op");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_EQ(out.str().substr(0, 42), "Folders\n  Drafts(1)\n  Inbox(1)\n  Outbox(0)");
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pvx")));
    // After "--" a text that starts with dashes is an operand.
    ASSERT_EQ(Run({"edit", "--", "3", "--not an option"}), 0) << err.str();
    ASSERT_EQ(Run({"page", "--folder=Draft"}), 0);
    EXPECT_NE(out.str().find("\t3\t--not an option\n"), std::string::npos) << out.str();
}

// A crafted message cannot reach the terminal as control sequences through page or tree.
TEST_F(DatabaseCommands, PageAndTreeEscapeControlCharacters) {
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"\x1b]0;owned\x07\" <+7\x1b[2J>",
               "hi\x1b[2J\x1b[H\u009b31m\\x1b\tend");
    test::WriteAll(dir.File("evil.pvx"), b.File(1));
    ASSERT_EQ(Run({"import", dir.File("evil.pvx")}), 0) << err.str();
    ASSERT_EQ(Run({"page", "--folder", "Inbox"}), 0);
    EXPECT_EQ(out.str(),
              "Page: 1/1\n"
              "\\x1b]0;owned\\x07<+7\\x1b[2J> \t\"Me\"<+900>\t2009-05-01 10:30:00\t1\t"
              "hi\\x1b[2J\\x1b[H\\x9b31m\\\\x1b\\tend\n");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_NE(out.str().find("Contacts\n  +7\\x1b[2J(\\x1b]0;owned\\x07)\n"), std::string::npos)
        << out.str();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"page", "--folder=Inbox"},
                                                 std::vector<std::string>{"tree"}}) {
        ASSERT_EQ(Run(args), 0);
        EXPECT_EQ(out.str().find('\x1b'), std::string::npos) << args[0];
        EXPECT_EQ(out.str().find('\x07'), std::string::npos) << args[0];
        EXPECT_EQ(out.str().find("\u009b"), std::string::npos) << args[0];
    }
}

// Ids that name no message are named, and the command fails; the other ids are handled.
TEST_F(DatabaseCommands, DeleteAndEditOfIdsThatDoNotExistFail) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    EXPECT_EQ(Run({"delete", "77", "1", "78", "--yes"}), 1);
    EXPECT_EQ(err.str(), "No message with id 77.\nNo message with id 78.\n");
    EXPECT_EQ(out.str(), "Deleted 1 message.\n");
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_EQ(out.str().substr(0, 31), "Folders\n  Drafts(1)\n  Inbox(0)\n");
    EXPECT_EQ(Run({"delete", "1", "--yes"}), 1);  // gone by now
    EXPECT_EQ(err.str(), "No message with id 1.\n");
    EXPECT_EQ(Run({"delete", "1"}, "n\n"), 1);  // declined: nothing asked of the database
    EXPECT_EQ(err.str(), "Nothing deleted.\n");

    EXPECT_EQ(Run({"edit", "99", "text"}), 1);
    EXPECT_EQ(err.str(), "No message with id 99.\n");
    EXPECT_EQ(Run({"edit", "2", "reply"}), 0);  // the same text again is still a success
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(Run({"page", "--folder", "Sentedbox"}), 0);
    EXPECT_NE(out.str().find("\t2\treply\n"), std::string::npos);
}

// On a terminal, import, export and delete-all draw a bar on standard error and erase it before
// their result line; elsewhere (the other tests) standard error holds only failures.
TEST_F(DatabaseCommands, ProgressBarOnlyOnATerminal) {
    const std::string file = Import3();
    const std::string erased = "\r" + std::string(cli::ProgressBarText("Importing", 1).size(), ' ') + "\r";
    terminal = true;
    ASSERT_EQ(Run({"import", file}), 0);
    EXPECT_EQ(out.str(), "Import Succeeded. 3 messages added, 0 already stored.\n");
    EXPECT_EQ(err.str().rfind("\r" + cli::ProgressBarText("Importing", 0), 0), 0u) << err.str();
    EXPECT_NE(err.str().find("\r" + cli::ProgressBarText("Importing", 1)), std::string::npos);
    EXPECT_EQ(err.str().substr(err.str().size() - erased.size()), erased);
    ASSERT_EQ(Run({"export", dir.File("out.pvx")}), 0);
    EXPECT_EQ(out.str(), "Export Succeeded.\n");
    EXPECT_NE(err.str().find("\r" + cli::ProgressBarText("Exporting", 1)), std::string::npos);
    ASSERT_EQ(Run({"delete-all", "--yes"}), 0);
    EXPECT_EQ(out.str(), "Deleted 3 messages.\n");
    const std::string deleting = "Deleting all messages";
    EXPECT_NE(err.str().find("\r" + cli::ProgressBarText(deleting, 1)), std::string::npos);
    const std::string erasedDeleting =
        "\r" + std::string(cli::ProgressBarText(deleting, 1).size(), ' ') + "\r";
    EXPECT_EQ(err.str().substr(err.str().size() - erasedDeleting.size()), erasedDeleting);
    terminal = false;
    ASSERT_EQ(Run({"import", file}), 0);
    ASSERT_EQ(Run({"export", dir.File("out2.pvx")}), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(test::ReadAll(dir.File("out.pvx")), test::ReadAll(dir.File("out2.pvx")));
}

// A database of an earlier version gets its tallies when a command opens it: on a terminal the
// bar shows that step, and the command's own output is the same as on a file that had them.
TEST_F(DatabaseCommands, ABarShowsTheTalliesBeingBuiltAtOpen) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    const auto dropTallies = [&] {
        CZorbelDoc doc(dir.File("db.smsdb"));
        ASSERT_TRUE(test::DropOurObjects(doc.Db()));
        ASSERT_FALSE(HasTallies(doc.Db()));
    };
    const std::string preparing = "\r" + cli::ProgressBarText(cli::kPreparingLabel, 0);
    terminal = true;
    ASSERT_EQ(Run({"tree"}), 0);
    const std::string tree = out.str();
    EXPECT_EQ(err.str(), "");  // the tallies are there: no bar
    dropTallies();
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_EQ(out.str(), tree);
    EXPECT_EQ(err.str().rfind(preparing, 0), 0u) << err.str();
    {
        CZorbelDoc doc(dir.File("db.smsdb"), false);
        EXPECT_TRUE(HasTallies(doc.Db()));
    }
    dropTallies();
    terminal = false;
    ASSERT_EQ(Run({"tree"}), 0);
    EXPECT_EQ(out.str(), tree);
    EXPECT_EQ(err.str(), "");
}

// Export through a link to a private archive: the link stays, the archive stays private and
// holds the new export.
TEST_F(DatabaseCommands, ExportKeepsALinkAndAPrivateArchive) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    const std::string archive = dir.File("private.pvx"), link = dir.File("latest.pvx");
    test::WriteAll(archive, "old");
    std::filesystem::permissions(archive, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("private.pvx", link);
    ASSERT_EQ(Run({"export", link}), 0) << err.str();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(archive).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(Run({"verify", archive}), 0);
    EXPECT_EQ(out.str(), "valid, 3 records\n");
}

TEST_F(DatabaseCommands, EditStoresTheText) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    ASSERT_EQ(Run({"edit", "2", "new é"}), 0);
    ASSERT_EQ(Run({"page", "--folder", "Sentedbox"}), 0);
    EXPECT_NE(out.str().find("\t2\tnew é\n"), std::string::npos) << out.str();
    // Line breaks are stored as CR LF, as the window's edit dialog stores them.
    ASSERT_EQ(Run({"edit", "2", "two\nlines"}), 0);
    ASSERT_EQ(Run({"page", "--folder", "Sentedbox"}), 0);
    EXPECT_NE(out.str().find("two\\r\\nlines"), std::string::npos) << out.str();
}


// The counts a transfer file's import adds to its success line: what went in and what was there
// already, as the Android XML import reports them.
TEST_F(DatabaseCommands, ImportOfATransferFileCountsAddedAndStoredMessages) {
    const std::string three = Import3();
    ASSERT_EQ(Run({"import", three}), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 3 messages added, 0 already stored.\n");
    ASSERT_EQ(Run({"import", three}), 0) << err.str();
    EXPECT_EQ(out.str(), "Import Succeeded. 0 messages added, 3 already stored.\n");
    TransferBytes b;
    AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "a\tb\r\nc\\d");  // stored
    AddMessage(b, "Inbox", kMay1 + 600, "\"Me\" <+900> 1", "\"Ann\" <+1>", "new");
    test::WriteAll(dir.File("more.bak"), b.File(2));
    ASSERT_EQ(Run({"import", dir.File("more.bak"), three}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Import Succeeded. 1 message added, 1 already stored.\n"
              "Import Succeeded. 0 messages added, 3 already stored.\n");
    // A name with a ";", as an older writer put it, splits into pieces that do not parse: they
    // are left out and said.
    TransferBytes old;
    AddMessage(old, "Inbox", kMay1 + 900, "\"Smith; John\" <+3> 1", "\"Ann\" <+1>", "hm");
    test::WriteAll(dir.File("old.bak"), old.File(1));
    ASSERT_EQ(Run({"import", dir.File("old.bak")}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Import Succeeded. 1 message added, 0 already stored. 2 recipient entries did not "
              "parse and were left out (the first in No.1).\n");
}

// `page --folder` takes the names `tree` prints and the keys, in any letter case.
TEST_F(DatabaseCommands, PageTakesTheTreesFolderNamesAndTheKeysInAnyCase) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    struct Case {
        const char* key;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"Draft", {"Drafts", "drafts", "DRAFT", "draft"}},
        {"Inbox", {"inbox", "INBOX", "Inbox"}},
        {"Outbox", {"outbox"}},
        {"Sentedbox", {"Sent Items", "sent items", "SENT ITEMS", "sentedbox"}},
        {"Wastebox", {"Deleted Items", "deleted items", "wastebox"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run({"page", "--folder", c.key}), 0) << err.str();
        const std::string want = out.str();
        for (const char* name : c.names) {
            ASSERT_EQ(Run({"page", "--folder", name}), 0) << name << ": " << err.str();
            EXPECT_EQ(out.str(), want) << name;
        }
    }
    for (const char* refused : {"Inbox%", "Sent", "Sent  Items", "Contacts", ""}) {
        EXPECT_EQ(Run({"page", "--folder", refused}), 2) << refused;
        EXPECT_EQ(err.str().rfind("parvox: page: unknown folder '" + std::string(refused) + "'", 0),
                  0u)
            << err.str();
    }
    // The main help and the command's help list the names.
    const std::string names =
        "Drafts, Inbox, Outbox, \"Sent Items\", \"Deleted Items\", Draft, Sentedbox, Wastebox";
    ASSERT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("  page --folder: " + names + "\n"), std::string::npos) << out.str();
    ASSERT_EQ(Run({"page", "--help"}), 0);
    EXPECT_NE(out.str().find("values: " + names + "\n"), std::string::npos) << out.str();
}

// Each change says what it changed; a contact with nothing to delete is a failure.
TEST_F(DatabaseCommands, ChangesSayWhatTheyChanged) {
    ASSERT_EQ(Run({"import", Import3()}), 0);
    TransferBytes extra;
    AddMessage(extra, "Inbox", kMay1 + 300, "\"Me\" <+900> 1", "\"Cy\" <+3>", "hello");
    AddMessage(extra, "Inbox", kMay1 + 360, "\"Me\" <+900> 1", "\"Cy\" <+3>", "again");
    test::WriteAll(dir.File("cy.pvx"), extra.File(2));
    ASSERT_EQ(Run({"import", dir.File("cy.pvx")}), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"edit", "2", "changed"}, 0, "Saved the new text of message 2.\n", ""},
        {{"delete-contact", "+999", "--yes"}, 1, "", "No messages of +999: nothing deleted.\n"},
        // Bo has no conversation, only a draft addressed to him: it stays, without him.
        {{"delete-contact", "+2", "--yes"}, 0,
         "Deleted 0 messages of +2. +2 left the recipients of 1 other message.\n", ""},
        {{"delete-contact", "+2", "--yes"}, 1, "", "No messages of +2: nothing deleted.\n"},
        // Nothing to delete: said before any question is asked.
        {{"delete-contact", "+2"}, 1, "", "No messages of +2: nothing deleted.\n"},
        {{"delete-contact", "+1", "--yes"}, 0, "Deleted 2 messages of +1.\n", ""},
        {{"delete", "4", "--yes"}, 0, "Deleted 1 message.\n", ""},
        {{"delete", "5", "4", "--yes"}, 1, "Deleted 1 message.\n", "No message with id 4.\n"},
        {{"delete-all", "--yes"}, 0, "Deleted 1 message.\n", ""},
        {{"delete-all", "--yes"}, 0, "Deleted 0 messages.\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(out.str(), c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(err.str(), c.err) << c.args[0] << " " << c.args[1];
    }
}


// Without --db and --store every command finds the files in the user's data folder (the folder
// made on first use), whichever program's folder it runs from; PARVOX_DB and PARVOX_STORE name
// other files, and the options win over them.
TEST(CliDataLocation, TheDatabaseAndThePhoneLiveInTheUsersDataFolder) {
    test::ScopedDataHome home;
    SetCodePage("UTF-8");
    const std::string backup = home.Dir().File("phone.bak");
    const auto seeded = test::RunCli({"phone", "seed", "--messages", "12"});
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    ASSERT_EQ(test::RunCli({"phone", "backup", backup}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.DataFile("parvox/phone.smsstore")));
    const auto imported = test::RunCli({"import", backup});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Import Succeeded. 12 messages added, 0 already stored.\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(home.DataFile("parvox/db.smsdb")));
    // The file every program opens by default: the one this import filled.
    CZorbelDoc doc("");
    EXPECT_EQ(doc.Path(), home.DataFile("parvox/db.smsdb"));
    EXPECT_EQ(test::RunCli({"--db", home.DataFile("parvox/db.smsdb"), "import", backup}).out,
              "Import Succeeded. 0 messages added, 12 already stored.\n");

    home.Set("PARVOX_DB", home.Dir().File("env.smsdb"));
    home.Set("PARVOX_STORE", home.Dir().File("env.smsstore"));
    EXPECT_EQ(test::RunCli({"import", backup}).out,
              "Import Succeeded. 12 messages added, 0 already stored.\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Dir().File("env.smsdb")));
    ASSERT_EQ(test::RunCli({"phone", "list"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Dir().File("env.smsstore")));
    // An option names the file whatever the environment says.
    EXPECT_EQ(test::RunCli({"--db", home.Dir().File("opt.smsdb"), "import", backup}).out,
              "Import Succeeded. 12 messages added, 0 already stored.\n");
    ASSERT_EQ(test::RunCli({"phone", "--store", home.Dir().File("opt.smsstore"), "list"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Dir().File("opt.smsstore")));
    // An XDG_DATA_HOME that is not absolute is ignored, as the rules of the data folder say.
    home.Set("PARVOX_DB", std::nullopt);
    home.Set("XDG_DATA_HOME", "relative");
    ASSERT_EQ(test::RunCli({"tree"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.HomeFile(".local/share/parvox/db.smsdb")));
}

}  // namespace
}  // namespace parvox
