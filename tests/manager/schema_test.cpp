#include "manager/database/import.h"
#include "manager/database/location.h"
#include "manager/database/schema.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/data_home.h"

#include <filesystem>
#include <functional>

namespace parvox {
namespace {

using test::DbTest;

std::string Columns(CSqliteDb& db, const std::string& table) {
    const auto rows = SqliteQuery(db, "pragma table_info(" + table + ")");
    EXPECT_TRUE(rows);
    std::string out;
    for (const auto& r : *rows) {
        out += GetText(r, "name") + " " + GetText(r, "type");
        if (GetInt(r, "notnull")) out += " NOT NULL";
        if (GetInt(r, "pk")) out += " PK";
        out += "; ";
    }
    return out;
}

TEST_F(DbTest, NewFileHoldsTheSchema) {
    EXPECT_EQ(Columns(db(), "SMSMsg"),
              "MsgID INTEGER NOT NULL PK; SendAddress VARCHAR(50); Sender VARCHAR(50); "
              "Subject TEXT; MsgClass VARCHAR(20); Folder VARCHAR(50); MTime TIMESTAMP; "
              "DTime TIMESTAMP; MsgFlag INTEGER; LWDTime INTEGER; HWDTime INTEGER; "
              "LWMTime INTEGER; HWMTime INTEGER; MsgSize INTEGER; ");
    EXPECT_EQ(Columns(db(), "MsgRec"),
              "MsgRecID INTEGER NOT NULL PK; RecAddress VARCHAR(50); RecName VARCHAR(50); "
              "RecFlag INTEGER; MsgID INTEGER; ");
    EXPECT_EQ(Columns(db(), "NameTable"), "Address VARCHAR(50); name VARCHAR(50); ");
    EXPECT_EQ(Columns(db(), "AddressTable"), "Address VARCHAR(50); ");
    EXPECT_EQ(Count("pragma page_size"), 4096);
    const auto enc = SqliteQuery(db(), "pragma encoding");
    ASSERT_TRUE(enc && enc->size() == 1);
    EXPECT_EQ(GetText((*enc)[0], "encoding"), "UTF-8");
    // The message table's row as the template has it (a table of ours may keep one beside it).
    const auto seq = SqliteQuery(db(), "select * from sqlite_sequence where name not like 'pvx_%'");
    ASSERT_TRUE(seq && seq->size() == 1);
    EXPECT_EQ(GetText((*seq)[0], "name"), "SMSMsg");
    EXPECT_TRUE(IsNull((*seq)[0], "seq"));
    // The two message tables; the others are the kept tallies, which every open adds.
    EXPECT_EQ(Count("select count(*) from sqlite_master where type = 'table' and "
                    "name not like 'sqlite_%' and name not like 'pvx_%'"),
              2);
    // No temporary file is left beside the database.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(DbTest, AutoincrementKeysNeverReuseDeletedOnes) {
    Raw("insert into SMSMsg(Subject) values('a'); insert into SMSMsg(Subject) values('b')");
    EXPECT_EQ(Count("select max(MsgID) from SMSMsg"), 2);
    Raw("delete from SMSMsg");
    Raw("insert into SMSMsg(Subject) values('c')");
    EXPECT_EQ(Count("select MsgID from SMSMsg"), 3);
}

TEST_F(DbTest, ViewsGroupNamesAndAddresses) {
    Raw("insert into SMSMsg(SendAddress, Sender) values('+1', 'Ann'), ('+1', 'Ann'), "
        "('+2', NULL), ('+1', 'Bob')");
    Raw("insert into MsgRec(RecAddress, RecName, MsgID) values('+3', 'Cy', 1), ('+1', 'Ann', 1)");
    const auto names = SqliteQuery(db(), "select * from nametable order by address, name");
    ASSERT_TRUE(names);
    std::string got;
    for (const auto& r : *names) got += GetText(r, "Address") + "/" + GetText(r, "name") + " ";
    EXPECT_EQ(got, "+1/Ann +1/Bob +2/ +3/Cy ");
    EXPECT_EQ(Count("select count(*) from addresstable"), 3);
}

TEST_F(DbTest, ExistingFileIsUsedUnchangedAndGetsIndexes) {
    Raw("insert into SMSMsg(Subject) values('kept')");
    doc.reset();
    doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 1);
    EXPECT_GE(Count("select count(*) from sqlite_master where type = 'index' and "
                    "name like 'pvx_%'"),
              5);
    EXPECT_FALSE(doc->OpenOutcome());
}

// A file of the first versions (1 KiB pages, the two tables and nothing of ours) keeps its page
// size: it gets what this version needs, and an import, in pages of its own size.
TEST(DatabaseFile, AFirstVersionFileKeepsItsPageSize) {
    test::TempDir dir;
    const std::string path = dir.File("db.smsdb");
    {
        CSqliteDb raw;
        OpenDatabase(raw, path);
        ASSERT_FALSE(raw.openFailed);
        for (const std::string& sql : SchemaStatements()) {
            const std::string stmt = sql.rfind("PRAGMA page_size", 0) == 0 ? "PRAGMA page_size = 1024" : sql;
            ASSERT_EQ(SqliteExec(raw, stmt), 1) << stmt << ": " << raw.lastError;
        }
    }
    CZorbelDoc doc(path);
    ASSERT_FALSE(doc.OpenOutcome());
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", 1241166600, "", "\"Ann\" <+1>", "hi");
    test::WriteAll(dir.File("in.pvx"), b.File(1));
    EXPECT_FALSE(ImportTransferFile(doc.Db(), dir.File("in.pvx")).error);
    int32_t n = 0;
    ASSERT_EQ(SqliteQueryInt(doc.Db(), "pragma page_size", n), 0);
    EXPECT_EQ(n, 1024);
    ASSERT_EQ(SqliteQueryInt(doc.Db(), "select count(*) from SMSMsg", n), 0);
    EXPECT_EQ(n, 1);
}

// The import's duplicate test is one index probe on all eight compared columns, so it costs the
// same however many messages share a sender and a time (drafts have none).
TEST_F(DbTest, DuplicateTestProbesOneIndexOnEveryComparedColumn) {
    const auto plan = SqliteQuery(db(), std::string("explain query plan ") + kDuplicateSql,
                                  {CSqliteParam::Null(), CSqliteParam::Null(), CSqliteParam::Null(),
                                   CSqliteParam::Null(), CSqliteParam::Null(), CSqliteParam::Int(0),
                                   CSqliteParam::Int(0), CSqliteParam::Null()});
    ASSERT_TRUE(plan) << db().lastError;
    ASSERT_EQ(plan->size(), 1u);
    const std::string detail = GetText((*plan)[0], "detail");
    for (const char* column : {"SendAddress=?", "Sender=?", "Subject=?", "MsgClass=?", "Folder=?",
                               "LWDTime=?", "HWDTime=?", "MsgFlag=?"})
        EXPECT_NE(detail.find(column), std::string::npos) << column << " in " << detail;
}

// Files that are no message database: the open says so, naming the file, and leaves it
// exactly as it was; every later statement fails with the same text.
struct ForeignFile {
    const char* name;
    std::function<void(const std::string& path)> make;
};
// Test names print the case by its name.
void PrintTo(const ForeignFile& c, std::ostream* os) { *os << c.name; }

const ForeignFile kForeignFiles[] = {
    {"RandomBytes", [](const std::string& p) { test::WriteAll(p, std::string(4096, 'x')); }},
    {"ShortText", [](const std::string& p) { test::WriteAll(p, "hello\n"); }},
    {"OtherProgramsTables",
     [](const std::string& p) {
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other,
                                "create table notes(text); insert into notes values('mine');"
                                "create table SMSMsg(x)",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(other);
     }},
};

class ForeignDatabaseFile : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignDatabaseFile, IsNamedAndLeftAlone) {
    test::TempDir dir;
    const std::string path = dir.File("db.smsdb");
    GetParam().make(path);
    const std::string before = test::ReadAll(path);
    const std::string text = "'" + path + "' is not a Parvox message database.";
    {
        CZorbelDoc doc(path);
        ASSERT_TRUE(doc.OpenOutcome());
        EXPECT_EQ(*doc.OpenOutcome(), (Outcome{text, true}));
        int32_t n = 0;
        EXPECT_EQ(SqliteQueryInt(doc.Db(), "select count(*) from smsmsg", n), -1);
        EXPECT_EQ(SqliteExec(doc.Db(), "create table t(a)"), 0);
        EXPECT_EQ(doc.Db().lastError, text);
        // An import into it fails as a whole, not as the fault of its first record.
        test::TransferBytes b;
        test::AddMessage(b, "Inbox", 1241166600, "", "\"Ann\" <+1>", "hi");
        test::WriteAll(dir.File("in.pvx"), b.File(1));
        EXPECT_EQ(ImportTransferFile(doc.Db(), dir.File("in.pvx")),
                  (Outcome{"SMS Import Failed., " + text, true}));
    }
    EXPECT_EQ(test::ReadAll(path), before) << "the file is left alone";
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignDatabaseFile, ::testing::ValuesIn(kForeignFiles),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(DatabaseFile, AZeroByteFileBecomesAnEmptyDatabaseInPlace) {
    test::TempDir dir;
    const std::string path = dir.File("db.smsdb");
    test::WriteAll(path, "");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    {
        CZorbelDoc doc(path);
        EXPECT_FALSE(doc.OpenOutcome());
        int32_t n = -1;
        ASSERT_EQ(SqliteQueryInt(doc.Db(), "select count(*) from smsmsg", n), 0)
            << doc.Db().lastError;
        EXPECT_EQ(n, 0);
        EXPECT_EQ(SqliteQueryInt(doc.Db(), "select count(*) from NameTable", n), 0);
        EXPECT_EQ(SqliteQueryInt(doc.Db(), "pragma page_size", n), 0);
        EXPECT_EQ(n, 4096);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the same file, not a new one
    EXPECT_GT(st.st_size, 0);
}

// A path that cannot hold the database names itself and the system's reason.
TEST(DatabaseFile, UnopenablePathsNameThePathAndTheReason) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    test::WriteAll(dir.File("plain"), "x");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("folder"), "Is a directory"},
        {dir.File("missing/db.smsdb"), "No such file or directory"},
        {dir.File("plain/db.smsdb"), "Not a directory"},
    };
    for (const auto& c : cases) {
        CZorbelDoc doc(c.path);
        ASSERT_TRUE(doc.OpenOutcome()) << c.path;
        EXPECT_EQ(*doc.OpenOutcome(),
                  (Outcome{"Failed to open database file '" + c.path + "': " + c.reason + ".",
                           true}));
        EXPECT_EQ(SqliteExec(doc.Db(), "create table t(a)"), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "folder"));
    EXPECT_EQ(test::ReadAll(dir.File("plain")), "x");
}

TEST(DatabaseLocation, TheUsersDataFolderUnlessTheEnvironmentNamesAFile) {
    struct Case {
        LocationInputs in;
        std::string want;
    };
    const Case cases[] = {
        {{"", "/x/data", "/home/u"}, "/x/data/parvox/db.smsdb"},
        {{"", "", "/home/u"}, "/home/u/.local/share/parvox/db.smsdb"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {{"", "rel", "/home/u"}, "/home/u/.local/share/parvox/db.smsdb"},
        {{"", "/x/data", ""}, "/x/data/parvox/db.smsdb"},
        // PARVOX_DB names the file itself, relative to the current folder as --db would.
        {{"/srv/mine.smsdb", "/x/data", "/home/u"}, "/srv/mine.smsdb"},
        {{"rel/mine.smsdb", "", "/home/u"}, "rel/mine.smsdb"},
        {{"", "", ""}, "db.smsdb"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDatabasePath(c.in), c.want) << c.want;
}

// The program's default database: made in the user's data folder, whichever program asks and
// wherever it lies; PARVOX_DB names another file.
TEST(DatabaseLocation, TheDefaultDatabaseIsMadeInTheDataFolder) {
    {
        test::ScopedDataHome home;
        CZorbelDoc doc("");
        EXPECT_FALSE(doc.OpenOutcome());
        EXPECT_EQ(doc.Path(), home.DataFile("parvox/db.smsdb"));
        EXPECT_TRUE(std::filesystem::is_regular_file(home.DataFile("parvox/db.smsdb")));
        // Made private to the user, as the data folder's rules ask.
        EXPECT_EQ(std::filesystem::status(home.DataFile("parvox")).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    {
        test::ScopedDataHome home;
        home.Set("XDG_DATA_HOME", std::nullopt);
        CZorbelDoc doc("");
        EXPECT_EQ(doc.Path(), home.HomeFile(".local/share/parvox/db.smsdb"));
        EXPECT_TRUE(std::filesystem::is_regular_file(doc.Path()));
    }
    {
        test::ScopedDataHome home;
        home.Set("PARVOX_DB", home.Dir().File("mine.smsdb"));
        CZorbelDoc doc("");
        EXPECT_EQ(doc.Path(), home.Dir().File("mine.smsdb"));
        EXPECT_TRUE(std::filesystem::is_regular_file(doc.Path()));
        EXPECT_FALSE(std::filesystem::exists(home.DataFile("parvox")));
        // A path given to the program wins over the environment.
        CZorbelDoc given(home.Dir().File("given.smsdb"));
        EXPECT_EQ(given.Path(), home.Dir().File("given.smsdb"));
    }
}

}  // namespace
}  // namespace parvox
