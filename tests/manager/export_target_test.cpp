// An export never overwrites the database it reads, nor the files SQLite keeps beside it,
// whatever path, link or form leads there.
#include "manager/database/export.h"
#include "manager/database/export_target.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/csv_export.h"
#include "tests/manager/db_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace parvox {
namespace {

namespace fs = std::filesystem;
using test::DbTest;
using test::ReadAll;

// Continues the refusal after the target's path, so it starts with the quote that closes it: for
// target a.db the text reads 'a.db' is the message database being exported, and so on.
constexpr const char* kDatabaseItself =
    "' is the message database being exported; an export cannot be written over it.";

// One exporter behind a common signature, so that a single test body covers the different formats.
// The lambdas in the table drop the exporters' further parameters.
struct Form {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<Outcome(CSqliteDb&, const std::string&)> run;
};
// Test names print the case by its name.
void PrintTo(const Form& c, std::ostream* os) { *os << c.name; }

const Form kForms[] = {
    {"Transfer", [](CSqliteDb& db, const std::string& p) { return ExportDatabase(db, p); }},
    {"Text",
     [](CSqliteDb& db, const std::string& p) { return ExportDatabase(db, p, ExportForm::Text); }},
    {"Xml", [](CSqliteDb& db, const std::string& p) { return ExportAndroidXml(db, p); }},
    {"Csv", [](CSqliteDb& db, const std::string& p) { return ExportCsv(db, p); }},
};

class ExportTarget : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Raw("insert into SMSMsg(SendAddress, Subject, Folder) values ('+1', 'keep me', 'Inbox')");
        // Must be the same name that DbTest::SetUp opens, or the tests would export onto an
        // unrelated file.
        database = dir.File("db.smsdb");
    }
    // The database still holds its message, read through a new connection.
    void ExpectDatabaseIntact() {
        CZorbelDoc again(database);
        ASSERT_FALSE(again.OpenOutcome()) << again.OpenOutcome()->text;
        int32_t n = 0;
        ASSERT_EQ(SqliteQueryInt(again.Db(), "select count(*) from SMSMsg", n), 0);
        EXPECT_EQ(n, 1);
    }
    std::string database;
};

// Adds the parameter in a subclass, so that plain TEST_F cases can still use ExportTarget itself.
class ExportTargetForms : public ExportTarget, public ::testing::WithParamInterface<Form> {};

TEST_P(ExportTargetForms, TheDatabaseItselfIsRefused) {
    // The bytes are compared as well as the row count, since a write could damage the file and
    // still leave one row readable.
    const std::string before = ReadAll(database);
    EXPECT_EQ(GetParam().run(db(), database),
              (Outcome{"Error occurred while exporting., '" + database + kDatabaseItself, true}));
    EXPECT_EQ(ReadAll(database), before);
    ExpectDatabaseIntact();
    // Another file of the same folder is written as always.
    EXPECT_FALSE(GetParam().run(db(), database + ".out").error);
}

INSTANTIATE_TEST_SUITE_P(Forms, ExportTargetForms, ::testing::ValuesIn(kForms),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Every way to the database or its journal, each made in the test's folder.
struct Way {
    const char* name;
    // Runs in the test body, after SetUp has created the database, because a hard link can only be
    // made to an existing file.
    std::function<std::string(const fs::path& folder)> make;  // returns the target
    const char* refusal;  // what the message says the target is
};
// Test names print the case by its name.
void PrintTo(const Way& c, std::ostream* os) { *os << c.name; }

const Way kWays[] = {
    {"OtherSpelling", [](const fs::path& d) { return (d / "." / "db.smsdb").string(); },
     kDatabaseItself},
    {"RelativePath",
     [](const fs::path& d) {
         // Changes the working directory of the whole process; TearDown puts it back.
         fs::current_path(d);
         return std::string("db.smsdb");
     },
     kDatabaseItself},
    {"SymbolicLink",
     [](const fs::path& d) {
         // A relative link target is resolved from the link's own folder, so this leads to the
         // database whatever the working directory is.
         fs::create_symlink("db.smsdb", d / "link.pvx");
         return (d / "link.pvx").string();
     },
     kDatabaseItself},
    {"HardLink",
     [](const fs::path& d) {
         // A hard link is a second name for the same file, so resolving the path does not lead
         // back to db.smsdb; only the file's identity shows the match.
         fs::create_hard_link(d / "db.smsdb", d / "hard.pvx");
         return (d / "hard.pvx").string();
     },
     kDatabaseItself},
    {"JournalNotThereYet", [](const fs::path& d) { return (d / "db.smsdb-journal").string(); },
     "' is the journal of the message database '"},
    {"LinkToTheJournalsName",
     [](const fs::path& d) {
         // The link dangles while no journal exists, yet opening it for writing would create a
         // file under the journal's name.
         fs::create_symlink(d / "db.smsdb-journal", d / "j.pvx");
         return (d / "j.pvx").string();
     },
     "' is the journal of the message database '"},
    {"WriteAheadLog", [](const fs::path& d) { return (d / "db.smsdb-wal").string(); },
     "' is the write-ahead log of the message database '"},
};

class ExportTargetWays : public ExportTarget, public ::testing::WithParamInterface<Way> {
protected:
    void TearDown() override { fs::current_path(start); }
    // Initialized when the fixture is constructed, before a case can change the directory.
    fs::path start = fs::current_path();
};

TEST_P(ExportTargetWays, AreRefusedNamingTheTarget) {
    const std::string before = ReadAll(database);
    const std::string target = GetParam().make(dir.Path());
    const Outcome outcome = ExportDatabase(db(), target);
    EXPECT_TRUE(outcome.error);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The journal and log refusals end in an opening quote, so more text follows them.
    EXPECT_EQ(outcome.text.rfind("Error occurred while exporting., '" + target +
                                     GetParam().refusal,
                                 0),
              0u)
        << outcome.text;
    EXPECT_EQ(ReadAll(database), before);
    // Nothing may be created under the journal's name either, directly or through the link.
    EXPECT_FALSE(fs::exists(database + "-journal"));
    ExpectDatabaseIntact();
}

INSTANTIATE_TEST_SUITE_P(Ways, ExportTargetWays, ::testing::ValuesIn(kWays),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The first two names merely begin with the journal's or the database's name, and the third shares
// only the ending, so a check by prefix or suffix would wrongly refuse them.
TEST_F(ExportTarget, NamesThatOnlyLookAlikeAreWritten) {
    for (const std::string name : {"db.smsdb-journal.pvx", "db.smsdb.txt", "other-journal"}) {
        EXPECT_EQ(ExportDatabase(db(), dir.File(name)), (Outcome{"Export Succeeded.", false}))
            << name;
    }
    fs::create_directory(dir.Path() / "sub");
    EXPECT_FALSE(ExportDatabase(db(), dir.File("sub/db.smsdb")).error)
        << "the same name in another folder is another file";
}

}  // namespace
}  // namespace parvox
