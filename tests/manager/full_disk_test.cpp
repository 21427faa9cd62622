// An import into a database whose disk is full says so, and that nothing changed: whatever the
// file holds, whichever statement meets the full disk first. Two stand-ins for the full disk:
// a file system under SQLite (a VFS around the system's) that refuses every write that would
// make a file longer, the journal's included, as a full disk does; and SQLite's own page limit
// on the connection (PRAGMA max_page_count), which fails the statement that needs one more page
// of the database. Both fail with SQLITE_FULL, "database or disk is full".
#include "manager/database/import.h"
#include "manager/database/strings.h"
#include "manager/formats/android_xml_import.h"
#include "tests/manager/db_fixture.h"

#include <atomic>

namespace parvox {
namespace {

// The system's VFS, with writes beyond a file's end refused while `full` is set.
class FullDiskVfs {
public:
    static void Install() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "parvox-test-full-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(Wrapped)) + real_->szOsFile;
        vfs_.xOpen = Open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    static void Remove() {
        sqlite3_vfs_unregister(&vfs_);
        full.store(false);
    }
    static inline std::atomic<bool> full{false};

private:
    struct Wrapped {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* w = reinterpret_cast<Wrapped*>(file);
        w->real = reinterpret_cast<sqlite3_file*>(w + 1);
        w->base.pMethods = nullptr;
        const int rc = real_->xOpen(real_, name, w->real, flags, outFlags);
        if (w->real->pMethods) w->base.pMethods = &kMethods;
        return rc;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), out, amount, at);
    }
    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 at) {
        sqlite3_int64 size = 0;
        if (full.load() && Real(f)->pMethods->xFileSize(Real(f), &size) == SQLITE_OK &&
            at + amount > size)
            return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), data, amount, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }

    // Version 1: no shared memory (the database keeps a rollback journal) and no mapping.
    static constexpr sqlite3_io_methods kMethods = {
        1,           Close,      Read,     Write,   Truncate, Sync,    FileSize,
        Lock,        Unlock,     CheckReservedLock,  FileControl,       SectorSize,
        DeviceCharacteristics,   nullptr,  nullptr, nullptr,  nullptr, nullptr, nullptr};
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
};

using test::AddMessage;
using test::DbTest;
using test::TransferBytes;

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// `count` messages from `first` on, each a minute after the one before, with a text long
// enough that a few of them need a page of their own.
std::string Messages(int first, int count) {
    TransferBytes b;
    for (int i = first; i < first + count; ++i)
        AddMessage(b, i % 2 ? "Inbox" : "Sentedbox", kMay1 + 60 * i,
                   "\"Me\" <+900> 1;\"Bo " + std::to_string(i) + "\" <+" + std::to_string(i) +
                       "> 1",
                   "\"Ann\" <+1>", "message " + std::to_string(i) + " " + std::string(300, 'x'));
    return b.File(static_cast<uint32_t>(count));
}

enum class Full { Disk, PageLimit };

class FullDisk : public DbTest, public ::testing::WithParamInterface<Full> {
protected:
    void SetUp() override {
        FullDiskVfs::Install();
        DbTest::SetUp();
        ASSERT_EQ(ImportTransferFile(db(), WriteFile("first.pvx", Messages(0, 40))),
                  (Outcome{"Import Succeeded.", false}));
        before = Snapshot();
    }
    void TearDown() override {
        doc.reset();
        FullDiskVfs::Remove();
    }
    // Neither the database nor its journal can grow from now on.
    void FillTheDisk() {
        if (GetParam() == Full::Disk)
            FullDiskVfs::full.store(true);
        else
            Raw("PRAGMA max_page_count = " + std::to_string(Count("PRAGMA page_count")));
    }
    void MakeRoom() {
        FullDiskVfs::full.store(false);
        Raw("PRAGMA max_page_count = 1073741823");
    }
    // Every row of the message tables and of ours beside them.
    std::string Snapshot() {
        std::string all;
        const auto tables = SqliteQuery(
            db(), "select name from sqlite_master where type = 'table' and name not like "
                  "'sqlite%' and name not like 'pvx_search%' order by name");
        EXPECT_TRUE(tables) << db().lastError;
        for (const auto& t : *tables) {
            const std::string name = GetText(t, "name");
            const auto rows = SqliteQuery(db(), "select * from " + name + " order by 1");
            EXPECT_TRUE(rows) << name << ": " << db().lastError;
            all += name + ":" + std::to_string(rows ? rows->size() : 0) + "\n";
            for (const auto& r : *rows) all += GetText(r, "Subject") + GetText(r, "RecAddress");
        }
        const auto objects = SqliteQuery(db(), "select type, name from sqlite_master order by 2");
        for (const auto& o : *objects) all += GetText(o, "type") + " " + GetText(o, "name") + "\n";
        return all;
    }

    std::string before;
};

// An Android SMS backup of `count` received messages from `first` on.
std::string AndroidXml(int first, int count) {
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<smses count=\"" +
                      std::to_string(count) + "\">\n";
    for (int i = first; i < first + count; ++i)
        xml += "<sms address=\"+" + std::to_string(i) + "\" date=\"" +
               std::to_string((kMay1 + 60 * i) * 1000) + "\" type=\"1\" body=\"xml " +
               std::to_string(i) + " " + std::string(300, 'y') + "\" read=\"1\" />\n";
    return xml + "</smses>\n";
}

TEST_P(FullDisk, AnImportSaysTheDiskIsFullAndChangesNothing) {
    const Outcome full{std::string(strings::kIds101SmsImportFailed) + ", " +
                           strings::kDatabaseDiskFull,
                       true};
    struct Case {
        const char* name;
        std::string file;
        bool xml;
        bool mayNeedNoRoom;  // only messages already stored: nothing may have to be written
    };
    const Case cases[] = {
        {"only messages already stored", Messages(0, 40), false, true},
        {"only new messages", Messages(100, 40), false, false},
        {"stored ones, then new ones", Messages(20, 60), false, false},
        {"an Android backup of new messages", AndroidXml(200, 40), true, false},
    };
    FillTheDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.xml ? "in.xml" : "in.pvx", c.file);
        const Outcome o = c.xml ? ImportAndroidXml(db(), path) : ImportTransferFile(db(), path);
        if (c.mayNeedNoRoom && o == Outcome{"Import Succeeded.", false}) {
            EXPECT_EQ(Snapshot(), before);
            continue;
        }
        EXPECT_EQ(o.text, full.text);
        EXPECT_TRUE(o.error);
        EXPECT_EQ(db().transactionDepth, 0);
        const std::string now = Snapshot();
        EXPECT_TRUE(now == before) << "the database changed:\n" << now;
    }
    // With room again, the same files go in.
    MakeRoom();
    EXPECT_FALSE(ImportTransferFile(db(), WriteFile("in.pvx", Messages(100, 40))).error);
    EXPECT_FALSE(ImportAndroidXml(db(), WriteFile("in.xml", AndroidXml(200, 40))).error);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 120);
}

INSTANTIATE_TEST_SUITE_P(StandIns, FullDisk, ::testing::Values(Full::Disk, Full::PageLimit),
                         [](const ::testing::TestParamInfo<Full>& p) {
                             return std::string(p.param == Full::Disk ? "Disk" : "PageLimit");
                         });

}  // namespace
}  // namespace parvox
