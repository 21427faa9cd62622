#include "manager/database/schema.h"

#include "manager/database/mms_schema.h"
#include "manager/database/search_index.h"
#include "manager/database/tallies.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace parvox {

const std::vector<std::string>& SchemaStatements() {
    static const std::vector<std::string> statements = {
        // 4 KiB pages read and write a large archive faster than the 1 KiB of the first
        // versions' files (which keep theirs: the size only applies to a new file).
        "PRAGMA page_size = 4096",
        "PRAGMA encoding = 'UTF-8'",
        "CREATE TABLE SMSMsg (MsgID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "SendAddress VARCHAR(50) NULL, Sender VARCHAR(50) NULL, Subject TEXT NULL, "
        "MsgClass VARCHAR(20) NULL, Folder VARCHAR(50) NULL, MTime TIMESTAMP NULL, "
        "DTime TIMESTAMP NULL, MsgFlag INTEGER NULL, LWDTime INTEGER NULL, "
        "HWDTime INTEGER NULL, LWMTime INTEGER NULL, HWMTime INTEGER NULL, "
        "MsgSize INTEGER NULL)",
        "CREATE TABLE MsgRec (MsgRecID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "RecAddress VARCHAR(50) NULL, RecName VARCHAR(50) NULL, RecFlag INTEGER NULL, "
        "MsgID INTEGER NULL)",
        // One pair per distinct name on each side (the address of one of its rows), then the
        // duplicate pairs of the union removed.
        "CREATE VIEW NameTable AS SELECT Address, name FROM ("
        "SELECT RecAddress AS Address, RecName AS name FROM MsgRec GROUP BY RecName "
        "UNION "
        "SELECT SendAddress AS Address, Sender AS name FROM SMSMsg GROUP BY Sender) "
        "GROUP BY Address, name",
        "CREATE VIEW AddressTable AS SELECT Address FROM ("
        "SELECT DISTINCT RecAddress AS Address FROM MsgRec "
        "UNION "
        "SELECT DISTINCT SendAddress AS Address FROM SMSMsg) "
        "GROUP BY Address",
        "INSERT INTO sqlite_sequence(name, seq) VALUES('SMSMsg', NULL)",
    };
    return statements;
}

bool CreateSchema(CSqliteDb& db) {
    for (const std::string& sql : SchemaStatements())
        if (SqliteExec(db, sql) != 1) return false;
    return true;
}

bool CreateDatabaseFile(const std::string& path) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::close(fd);  // SQLite takes an empty file as a new database

    bool ok = false;
    {
        CSqliteDb db;
        OpenDatabase(db, temp);
        ok = !db.openFailed && CreateSchema(db);
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

DatabaseCheck CheckMessageDatabase(CSqliteDb& db) {
    int32_t tables = 0;
    if (SqliteQueryInt(db,
                       "select count(*) from sqlite_master where type = 'table' and "
                       "lower(name) in ('smsmsg', 'msgrec')",
                       tables) == -1)
        return db.connection && (sqlite3_errcode(db.connection) & 0xFF) == SQLITE_NOTADB
                   ? DatabaseCheck::Other
                   : DatabaseCheck::Failed;
    return tables == 2 ? DatabaseCheck::Messages : DatabaseCheck::Other;
}

void EnsureIndexes(CSqliteDb& db, bool withTallies) {
    static const char* const kIndexes[] =
        // The duplicate test and a contact's received messages. Every column the duplicate test
        // compares is in the key, so that its look-up stays one index probe however many
        // messages share a sender and a time (drafts have no time at all).
        {"DROP INDEX IF EXISTS pvx_smsmsg_sender_time",
         ("CREATE INDEX IF NOT EXISTS pvx_smsmsg_duplicate "
          "ON SMSMsg(SendAddress, LWDTime, HWDTime, MsgFlag, Folder, MsgClass, Sender, Subject)"),
         // The folder counts and the phone owner's own numbers are kept by the tallies' triggers.
         "DROP INDEX IF EXISTS pvx_smsmsg_folder",
         // The export, newest first, and the folder pages (read backwards). Rows of one delivery
         // time (drafts have none) must come in table order, as a sort of the table gives them:
         // the export reads them so from this index, the pages order them by key explicitly.
         // No ascending index on DTime: the export would read it backwards, keys reversed.
         "CREATE INDEX IF NOT EXISTS pvx_smsmsg_dtime_desc ON SMSMsg(DTime DESC, MsgID)",
         // A message's recipients.
         "CREATE INDEX IF NOT EXISTS pvx_msgrec_msgid ON MsgRec(MsgID)",
         // A contact's sent messages.
         "CREATE INDEX IF NOT EXISTS pvx_msgrec_address ON MsgRec(RecAddress)",
         // The contact names: NameTable groups both tables by name and takes the address of
         // the first row of each name. One column each, so that rows of one name are read in
         // table order, as the grouping of the plain table reads them; the tallies' triggers
         // find a name's next first row through them when one is deleted.
         "CREATE INDEX IF NOT EXISTS pvx_msgrec_recname ON MsgRec(RecName)",
         "CREATE INDEX IF NOT EXISTS pvx_smsmsg_sender ON SMSMsg(Sender)"};
    std::string keep = db.lastError;
    for (const char* sql : kIndexes) {
        if (!SqliteExec(db, sql)) break;
    }
    // The MMS tables are new and empty in an older file: no build to wait for.
    EnsureMmsTables(db);
    db.lastError = keep;  // creating indexes is not part of opening: nothing to report
    if (withTallies) {
        EnsureTallies(db);
        EnsureSearchIndex(db);
    }
}

namespace {
void SetCache(CSqliteDb& db, const char* sql) {
    const std::string keep = db.lastError;
    SqliteExec(db, sql);
    db.lastError = keep;
}
}  // namespace

void TuneConnection(CSqliteDb& db) { SetCache(db, "PRAGMA cache_size = -8192"); }
void WidenCacheForImport(CSqliteDb& db) { SetCache(db, "PRAGMA cache_size = -65536"); }
void RestoreCache(CSqliteDb& db) { TuneConnection(db); }
void NarrowCacheForParts(CSqliteDb& db) { SetCache(db, "PRAGMA cache_size = -16384"); }

}  // namespace parvox
