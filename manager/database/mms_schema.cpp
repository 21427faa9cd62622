#include "manager/database/mms_schema.h"

#include "manager/database/set_aside.h"

#include <array>
#include <string>
#include <vector>

namespace parvox {
namespace {

const std::array<const char*, 7> kTables = {
    "CREATE TABLE IF NOT EXISTS pvx_mms(MsgID INTEGER PRIMARY KEY, Attributes TEXT NOT NULL, "
    "PartsDigest TEXT NOT NULL)",
    // The import's duplicate test starts from the parts digest.
    "CREATE INDEX IF NOT EXISTS pvx_mms_digest ON pvx_mms(PartsDigest)",
    "CREATE TABLE IF NOT EXISTS pvx_mms_addr(MsgID INTEGER NOT NULL, Ord INTEGER NOT NULL, "
    "Address TEXT NOT NULL, Type INTEGER NOT NULL, Attributes TEXT NOT NULL, "
    "PRIMARY KEY(MsgID, Ord)) WITHOUT ROWID",
    // MsgID is NULL while the import still reads the part's message: a part that never gets
    // one is deleted before the import's transaction ends.
    "CREATE TABLE IF NOT EXISTS pvx_mms_part(PartID INTEGER PRIMARY KEY, MsgID INTEGER, "
    "Ord INTEGER NOT NULL, Seq INTEGER NOT NULL, ContentType TEXT NOT NULL, Name TEXT NOT NULL, "
    "FileName TEXT NOT NULL, Charset TEXT NOT NULL, ContentId TEXT NOT NULL, "
    "ContentLocation TEXT NOT NULL, Attributes TEXT NOT NULL, FromText INTEGER NOT NULL, "
    "Unreadable INTEGER NOT NULL, Size INTEGER NOT NULL, Digest TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS pvx_mms_part_msgid ON pvx_mms_part(MsgID, Ord)",
    // Large blobs sit best in a table with a rowid: the row itself stays small.
    "CREATE TABLE IF NOT EXISTS pvx_mms_chunk(ChunkID INTEGER PRIMARY KEY, "
    "PartID INTEGER NOT NULL, Bytes BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS pvx_mms_chunk_partid ON pvx_mms_chunk(PartID, ChunkID)",
};

struct Trigger {
    const char* name;
    const char* body;  // after "CREATE TRIGGER [IF NOT EXISTS] name "
};

const std::array<Trigger, 3> kTriggers = {{
    {"pvx_mms_message_delete",
     "AFTER DELETE ON SMSMsg BEGIN "
     "DELETE FROM pvx_mms WHERE MsgID = old.MsgID; "
     "DELETE FROM pvx_mms_addr WHERE MsgID = old.MsgID; "
     "DELETE FROM pvx_mms_part WHERE MsgID = old.MsgID; END"},
    {"pvx_mms_message_rekey",
     "AFTER UPDATE OF MsgID ON SMSMsg WHEN old.MsgID IS NOT new.MsgID BEGIN "
     "UPDATE pvx_mms SET MsgID = new.MsgID WHERE MsgID = old.MsgID; "
     "UPDATE pvx_mms_addr SET MsgID = new.MsgID WHERE MsgID = old.MsgID; "
     "UPDATE pvx_mms_part SET MsgID = new.MsgID WHERE MsgID = old.MsgID; END"},
    {"pvx_mms_part_delete",
     "AFTER DELETE ON pvx_mms_part BEGIN "
     "DELETE FROM pvx_mms_chunk WHERE PartID = old.PartID; END"},
}};

std::string CreateTrigger(const Trigger& t, bool ifNotExists) {
    return std::string("CREATE TRIGGER ") + (ifNotExists ? "IF NOT EXISTS " : "") + t.name + " " +
           t.body;
}

}  // namespace

std::optional<bool> HasMmsTables(CSqliteDb& db) {
    int32_t n = 0;
    if (SqliteQueryInt(db,
                       "select count(*) from sqlite_master where type = 'table' and name in "
                       "('pvx_mms', 'pvx_mms_addr', 'pvx_mms_part', 'pvx_mms_chunk')",
                       n) != 0)
        return std::nullopt;
    return n == 4;
}

bool EnsureMmsTables(CSqliteDb& db) {
    int32_t n = 0;
    // Everything there already: nothing to write (a read-only file opens as well).
    if (SqliteQueryInt(db,
                       "select count(*) from sqlite_master where name like 'pvx\\_mms%' "
                       "escape '\\'",
                       n) == 0 &&
        n == static_cast<int32_t>(kTables.size() + kTriggers.size()))
        return true;
    std::vector<std::string> steps(kTables.begin(), kTables.end());
    for (const Trigger& t : kTriggers) steps.push_back(CreateTrigger(t, true));
    return RunAllOrNothing(db, steps);
}

bool SetMmsAsideForDeleteAll(CSqliteDb& db, bool& setAside) {
    setAside = false;
    if (!InOwnTransaction(db) || !HasMmsTables(db).value_or(false)) return true;
    std::vector<std::string> aside;
    for (const Trigger& t : kTriggers) aside.push_back(std::string("DROP TRIGGER IF EXISTS ") + t.name);
    // Emptied whole, with no trigger on them, the tables are cut short at once.
    for (const char* table : {"pvx_mms_chunk", "pvx_mms_part", "pvx_mms_addr", "pvx_mms"})
        aside.push_back(std::string("DELETE FROM ") + table);
    setAside = RunAllOrNothing(db, aside);
    return setAside;
}

bool PutMmsBackAfterDeleteAll(CSqliteDb& db) {
    std::vector<std::string> back;
    for (const Trigger& t : kTriggers) back.push_back(CreateTrigger(t, true));
    const std::string keep = db.lastError;
    if (!RunAllOrNothing(db, back)) {
        db.lastError = "the MMS tables' triggers could not be restored";
        return false;
    }
    db.lastError = keep;
    return true;
}

}  // namespace parvox
