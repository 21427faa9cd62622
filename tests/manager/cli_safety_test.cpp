// `parvox` where the database cannot be used as asked: a file that is no message database, a
// path that cannot hold one, another program holding it, a read-only file, an export target
// that is the database itself, a text beyond the transfer limit.
#include "cli/cli.h"
#include "manager/database/sqlite_db.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

namespace parvox {
namespace {

namespace fs = std::filesystem;
using test::AddMessage;
using test::TransferBytes;

// Runs the command line on databases it must refuse or cannot change, and checks for one exact
// error and for data left as it was. SetUp only writes a transfer file; tests that need a filled
// database import it first, since others want the database path free or occupied by something
// else. "Unchanged" is judged by comparing the file's bytes where the file is foreign, and mostly
// by the output of `tree` before and after where it is a real database.
constexpr int64_t kMay1 = 1241166600;
// Compared with the whole of the error output, so a command that repeated the message for each
// record would fail.
constexpr const char* kBusy =
    "Error occurred, the database is busy: another program is using it; try again later\n";

struct Result {
    int status = -1;
    std::string out, err;
};

// Takes the database path as a parameter because some tests aim at paths other than the fixture's.
// The streams are new on each call, so nothing carries over from one command to the next.
Result RunCli(const std::string& db, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", db});
    std::ostringstream out, err;
    std::istringstream in;
    Result r;
    r.status = cli::Run(args, out, err, in);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class CliSafety : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
        db = dir.File("db.smsdb");
        // Eight messages to and from the contact +1.
        TransferBytes b;
        // Each round adds one received and one sent message, so four rounds give the 8 that File
        // is told below. The sent ones also go to +2, which gives delete-contact messages shared
        // with a second contact.
        for (int i = 0; i < 4; ++i) {
            AddMessage(b, "Inbox", kMay1 + i, "\"Me\" <+900> 1", "\"Ann\" <+1>",
                       "in" + std::to_string(i));
            AddMessage(b, "Sentedbox", kMay1 + 10 + i, "\"Ann\" <+1> 1;\"Bo\" <+2> 1",
                       "\"Me\" <+900>", "out" + std::to_string(i));
        }
        transfer = dir.File("in.pvx");
        test::WriteAll(transfer, b.File(8));
    }
    // The lock test shortens this timeout with a free function, not on one connection, so it is
    // put back here for the tests that follow in the same process.
    void TearDown() override { SetBusyTimeoutMs(kBusyTimeoutMs); }

    // Serves as a fingerprint of the database for comparisons before and after. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::string Tree() {
        const Result r = RunCli(db, {"tree"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    test::TempDir dir;
    std::string db, transfer;
};

// Every command that opens the database, given a file that is none.
const std::vector<std::vector<std::string>> kDatabaseCommands = {
    {"tree"},
    {"page", "--folder", "Inbox"},
    {"import", "IN"},
    {"export", "OUT"},
    {"export", "--format", "xml", "OUT"},
    {"delete-all", "--yes"},
    {"delete", "1", "--yes"},
    {"delete-contact", "+1", "--yes"},
    {"edit", "1", "x"},
};

TEST_F(CliSafety, AFileThatIsNoMessageDatabaseIsNamedByEveryCommand) {
    const struct {
        const char* name;
        std::function<void()> make;
    } files[] = {
        {"random bytes", [&] { test::WriteAll(db, std::string(3000, '\x9c')); }},
        {"another program's tables",
         [&] {
             sqlite3* other = nullptr;
             // This makes a valid SQLite file with a foreign table, so a check that SQLite can
             // open the file is not enough to pass. A failed ASSERT in here leaves the lambda
             // only, not the test.
             ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "create table notes(text)", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
         }},
    };
    for (const auto& f : files) {
        // Without this the second round would open the random bytes of the first, and creating the
        // table would fail. In the first round there is nothing to remove, which is no error.
        fs::remove(db);
        f.make();
        const std::string before = test::ReadAll(db);
        // Copied by value, because the placeholders IN and OUT are replaced below and the shared
        // list has to keep them for the next round.
        for (std::vector<std::string> args : kDatabaseCommands) {
            for (std::string& a : args) {
                if (a == "IN") a = transfer;
                if (a == "OUT") a = dir.File("out");
            }
            const Result r = RunCli(db, args);
            EXPECT_EQ(r.status, 1) << f.name << ": " << args[0];
            // One line naming the file; the import does not blame a record of its file.
            EXPECT_EQ(r.err, "'" + db + "' is not a Parvox message database.\n")
                << f.name << ": " << args[0];
            EXPECT_EQ(r.out, "");
        }
        // Checked once after all the commands have run, so a write by any of them shows.
        EXPECT_EQ(test::ReadAll(db), before) << f.name;
        EXPECT_FALSE(fs::exists(dir.File("out")));
    }
}

TEST_F(CliSafety, ADatabasePathThatCannotBeOpenedNamesThePathAndTheReason) {
    fs::create_directory(dir.Path() / "folder");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("folder"), "Is a directory"},
        {dir.File("missing/db.smsdb"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        // One command that only reads and one that would fill a new database: both must give the
        // same error.
        for (const auto& args : {std::vector<std::string>{"tree"},
                                 std::vector<std::string>{"import", transfer}}) {
            const Result r = RunCli(c.path, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "Failed to open database file '" + c.path + "': " + c.reason + ".\n");
        }
    }
    // The import must not create the missing parent directory on its way to failing.
    EXPECT_FALSE(fs::exists(dir.File("missing")));
}

// Another program holds the write lock: the change commands end at once with one message and
// nothing changed.
TEST_F(CliSafety, ChangesToADatabaseHeldByAnotherProgramChangeNothing) {
    ASSERT_EQ(RunCli(db, {"import", transfer}).status, 0);
    const std::string before = Tree();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without a change being made. The import has to come
    // before it, as it needs that lock itself.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Keeps the four commands from each waiting out the normal timeout before they give up.
    SetBusyTimeoutMs(20);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"delete-all", "--yes"},
          std::vector<std::string>{"delete", "1", "2", "3", "--yes"},
          std::vector<std::string>{"delete-contact", "+1", "--yes"},
          std::vector<std::string>{"edit", "1", "x"}}) {
        const Result r = RunCli(db, args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, kBusy) << args[0];
    }
    // Ends the transaction, and with it the lock, before the tree is read again.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(Tree(), before);
}

// A database file that cannot be written: one error for the whole command.
TEST_F(CliSafety, ChangesToAReadOnlyDatabaseReportOneError) {
    ASSERT_EQ(RunCli(db, {"import", transfer}).status, 0);
    const std::string before = Tree();
    ::chmod(db.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0755);
    // The modes set above let other users enter the directory and read the file but write to
    // neither; they would not hold back root. The lambda collects its verdict in a bool and prints
    // details to stderr, and the test asserts on the returned value alone.
    const bool passed = test::AsUnprivileged([&] {
        bool ok = true;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"delete-contact", "+1", "--yes"},
              std::vector<std::string>{"delete", "1", "2", "3", "4", "--yes"},
              std::vector<std::string>{"delete-all", "--yes"}}) {
            const Result r = RunCli(db, args);
            // An exact match, so `delete` with four ids must also stop at a single error line.
            if (r.status != 1 || r.err != "Error occurred, attempt to write a readonly database\n") {
                std::fprintf(stderr, "%s said: %s\n", args[0].c_str(), r.err.c_str());
                ok = false;
            }
        }
        return ok;
    });
    EXPECT_TRUE(passed);
    ::chmod(db.c_str(), 0644);
    EXPECT_EQ(Tree(), before);
}

TEST_F(CliSafety, AnExportOverTheDatabaseIsRefusedInEveryFormat) {
    ASSERT_EQ(RunCli(db, {"import", transfer}).status, 0);
    const std::string before = Tree();
    // The link has a different name and a .txt ending, so comparing path strings would not reveal
    // that it leads to the database.
    fs::create_symlink(db, dir.File("link.txt"));
    // The last case is the name SQLite gives the rollback journal of this database. An export left
    // there could be taken for a journal when the database is next opened.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", db},
          std::vector<std::string>{"export", "--format", "text", db},
          std::vector<std::string>{"export", "--format", "csv", db},
          std::vector<std::string>{"export", "--format", "xml", db},
          std::vector<std::string>{"export", dir.File("link.txt")},
          std::vector<std::string>{"export", db + "-journal"}}) {
        const Result r = RunCli(db, args);
        EXPECT_EQ(r.status, 1) << args.back();
        // rfind with position 0 tests for a prefix; the words that follow it are left open.
        EXPECT_EQ(r.err.rfind("Error occurred while exporting., '" + args.back() + "' is the ", 0),
                  0u)
            << r.err;
        EXPECT_EQ(Tree(), before);
    }
    EXPECT_FALSE(fs::exists(db + "-journal"));
}

TEST_F(CliSafety, AnEditBeyondTheTransferTextLimitIsRefused) {
    ASSERT_EQ(RunCli(db, {"import", transfer}).status, 0);
    // 16u << 20 is 16777216 bytes, so this text is one byte over the limit.
    const Result r = RunCli(db, {"edit", "1", std::string((16u << 20) + 1, 'x')});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error occurred, text longer than 16 MiB\n");
    const Result page = RunCli(db, {"page", "--contact", "+1"});
    // None of the imported texts, in0 to out3, contains an x, so a run of them could only come
    // from the refused edit.
    EXPECT_EQ(page.out.find("xxxx"), std::string::npos);
}

}  // namespace
}  // namespace parvox
