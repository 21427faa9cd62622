#include "manager/database/tallies.h"

#include "manager/database/mms_schema.h"
#include "manager/database/set_aside.h"
#include "manager/database/step_progress.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <vector>

namespace parvox {
namespace {

// Replaces every "$" in text by the row alias.
std::string WithAlias(const char* text, const std::string& alias) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '$')
            out += alias;
        else
            out += *p;
    }
    return out;
}

// The folders whose messages make up a contact's conversation.
std::string ConversationSql(const std::string& alias) {
    return WithAlias("($.Folder LIKE 'Inbox%' OR $.Folder LIKE 'Sentedbox%')", alias);
}

// The tables. Key columns without a declared type keep each value as it is stored in the
// message tables, so that they compare exactly as those columns do.
constexpr const char* kLinkOrderIndex =
    "CREATE INDEX pvx_link_order ON pvx_link(Addr, DTime, MsgID)";
const std::array<const char*, 10> kTables = {
    "CREATE TABLE pvx_folder_count(Folder NOT NULL PRIMARY KEY, n INTEGER NOT NULL) "
    "WITHOUT ROWID",
    "CREATE TABLE pvx_folder_day(Folder NOT NULL, Day NOT NULL, n INTEGER NOT NULL, "
    "PRIMARY KEY(Folder, Day)) WITHOUT ROWID",
    // The same per month group (MonthGroupSql), so that a page is found by summing a few
    // months and then the days of one.
    "CREATE TABLE pvx_folder_month(Folder NOT NULL, Month NOT NULL, n INTEGER NOT NULL, "
    "PRIMARY KEY(Folder, Month)) WITHOUT ROWID",
    "CREATE TABLE pvx_sent_sender(Address NOT NULL PRIMARY KEY, n INTEGER NOT NULL) "
    "WITHOUT ROWID",
    // One row per name on each side (0 recipients, 1 senders); NULL is a name of its own.
    "CREATE TABLE pvx_name(Side INTEGER NOT NULL, NameNull INTEGER NOT NULL, NameKey NOT NULL, "
    "Address, FirstID INTEGER, PRIMARY KEY(Side, NameNull, NameKey)) WITHOUT ROWID",
    "CREATE INDEX pvx_name_address ON pvx_name(Address)",
    // A conversation message and an address that is its sender (SRefs) or one of its recipients
    // (RRefs counts the recipient rows).
    "CREATE TABLE pvx_link(MsgID INTEGER NOT NULL, Addr NOT NULL, DTime, SRefs INTEGER NOT NULL, "
    "RRefs INTEGER NOT NULL, PRIMARY KEY(MsgID, Addr)) WITHOUT ROWID",
    kLinkOrderIndex,
    "CREATE TABLE pvx_link_day(Addr NOT NULL, Day NOT NULL, n INTEGER NOT NULL, "
    "PRIMARY KEY(Addr, Day)) WITHOUT ROWID",
    "CREATE TABLE pvx_link_month(Addr NOT NULL, Month NOT NULL, n INTEGER NOT NULL, "
    "PRIMARY KEY(Addr, Month)) WITHOUT ROWID",
};

const std::array<const char*, 9> kTriggerNames = {
    "pvx_smsmsg_insert", "pvx_smsmsg_delete", "pvx_smsmsg_update",
    "pvx_msgrec_insert", "pvx_msgrec_delete", "pvx_msgrec_update",
    "pvx_link_insert",   "pvx_link_delete",   "pvx_link_update",
};
// 9 triggers, 8 tables, the 2 indexes of the tables and the folder order index of SMSMsg.
constexpr int kTallyObjects = 9 + 8 + 2 + 1;

// A month table's rows summed from its day table (key: the selection's key column).
std::string MonthFillSql(const char* table, const char* key, const char* days) {
    return std::string("INSERT INTO ") + table + "(" + key + ", Month, n) SELECT " + key + ", " +
           MonthGroupSql("Day") + ", sum(n) FROM " + days + " GROUP BY 1, 2";
}

// Decrements a counter row and removes it at zero.
std::string CountDown(const std::string& table, const std::string& where) {
    return "UPDATE " + table + " SET n = n - 1 WHERE " + where + "; DELETE FROM " + table +
           " WHERE " + where + " AND n <= 0; ";
}

std::string SmsInsertEffects(const std::string& a) {
    const std::string day = DayGroupSql(a);
    const std::string inConversation = ConversationSql(a);
    return WithAlias(
               "INSERT INTO pvx_folder_count(Folder, n) SELECT $.Folder, 1 WHERE $.Folder IS NOT "
               "NULL ON CONFLICT(Folder) DO UPDATE SET n = n + 1; ",
               a) +
           "INSERT INTO pvx_folder_day(Folder, Day, n) SELECT " + a + ".Folder, " + day +
           ", 1 WHERE " + a + ".Folder IS NOT NULL ON CONFLICT(Folder, Day) DO UPDATE SET n = n + 1; " +
           "INSERT INTO pvx_folder_month(Folder, Month, n) SELECT " + a + ".Folder, " +
           MonthOfRowSql(a) + ", 1 WHERE " + a +
           ".Folder IS NOT NULL ON CONFLICT(Folder, Month) DO UPDATE SET n = n + 1; " +
           WithAlias(
               "INSERT INTO pvx_sent_sender(Address, n) SELECT $.SendAddress, 1 WHERE "
               "$.SendAddress IS NOT NULL AND $.Folder LIKE 'Sentedbox%' ON CONFLICT(Address) DO "
               "UPDATE SET n = n + 1; "
               "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) VALUES(1, "
               "$.Sender IS NULL, coalesce($.Sender, ''), $.SendAddress, $.MsgID) ON "
               "CONFLICT(Side, NameNull, NameKey) DO UPDATE SET Address = excluded.Address, "
               "FirstID = excluded.FirstID WHERE excluded.FirstID < FirstID; "
               "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT $.MsgID, "
               "$.SendAddress, $.DTime, 1, 0 WHERE $.SendAddress IS NOT NULL AND ",
               a) +
           inConversation +
           " ON CONFLICT(MsgID, Addr) DO UPDATE SET SRefs = 1; " +
           WithAlias(
               "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT $.MsgID, "
               "RecAddress, $.DTime, 0, 1 FROM MsgRec WHERE MsgID = $.MsgID AND "
               "RecAddress IS NOT NULL AND ",
               a) +
           inConversation + " ON CONFLICT(MsgID, Addr) DO UPDATE SET RRefs = RRefs + 1; ";
}

std::string SmsDeleteEffects(const std::string& a) {
    return CountDown("pvx_folder_count", WithAlias("Folder = $.Folder", a)) +
           CountDown("pvx_folder_day", WithAlias("Folder = $.Folder AND Day = ", a) + DayGroupSql(a)) +
           CountDown("pvx_folder_month",
                     WithAlias("Folder = $.Folder AND Month = ", a) + MonthOfRowSql(a)) +
           CountDown("pvx_sent_sender",
                     WithAlias("Address = $.SendAddress AND $.Folder LIKE 'Sentedbox%'", a)) +
           // The name's row moves to the earliest message left with that name.
           WithAlias(
               "UPDATE pvx_name SET (Address, FirstID) = (SELECT SendAddress, MsgID FROM SMSMsg "
               "WHERE Sender IS $.Sender ORDER BY MsgID LIMIT 1) WHERE Side = 1 AND "
               "NameNull = ($.Sender IS NULL) AND NameKey = coalesce($.Sender, '') AND FirstID = "
               "$.MsgID; "
               "DELETE FROM pvx_name WHERE Side = 1 AND NameNull = ($.Sender IS NULL) AND "
               "NameKey = coalesce($.Sender, '') AND FirstID IS NULL; "
               "DELETE FROM pvx_link WHERE MsgID = $.MsgID; ",
               a);
}

std::string RecInsertEffects(const std::string& a) {
    return WithAlias(
               "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) VALUES(0, "
               "$.RecName IS NULL, coalesce($.RecName, ''), $.RecAddress, $.MsgRecID) ON "
               "CONFLICT(Side, NameNull, NameKey) DO UPDATE SET Address = excluded.Address, "
               "FirstID = excluded.FirstID WHERE excluded.FirstID < FirstID; "
               "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT m.MsgID, "
               "$.RecAddress, m.DTime, 0, 1 FROM SMSMsg m WHERE m.MsgID = $.MsgID AND "
               "$.RecAddress IS NOT NULL AND ",
               a) +
           ConversationSql("m") + " ON CONFLICT(MsgID, Addr) DO UPDATE SET RRefs = RRefs + 1; ";
}

std::string RecDeleteEffects(const std::string& a) {
    return WithAlias(
        "UPDATE pvx_name SET (Address, FirstID) = (SELECT RecAddress, MsgRecID FROM MsgRec WHERE "
        "RecName IS $.RecName ORDER BY MsgRecID LIMIT 1) WHERE Side = 0 AND NameNull = "
        "($.RecName IS NULL) AND NameKey = coalesce($.RecName, '') AND FirstID = $.MsgRecID; "
        "DELETE FROM pvx_name WHERE Side = 0 AND NameNull = ($.RecName IS NULL) AND NameKey = "
        "coalesce($.RecName, '') AND FirstID IS NULL; "
        "UPDATE pvx_link SET RRefs = RRefs - 1 WHERE MsgID = $.MsgID AND Addr = $.RecAddress; "
        "DELETE FROM pvx_link WHERE MsgID = $.MsgID AND Addr = $.RecAddress AND SRefs = 0 AND "
        "RRefs <= 0; ",
        a);
}

std::string LinkInsertEffects(const std::string& a) {
    return "INSERT INTO pvx_link_day(Addr, Day, n) VALUES(" + a + ".Addr, " + DayGroupSql(a) +
           ", 1) ON CONFLICT(Addr, Day) DO UPDATE SET n = n + 1; "
           "INSERT INTO pvx_link_month(Addr, Month, n) VALUES(" + a + ".Addr, " +
           MonthOfRowSql(a) + ", 1) ON CONFLICT(Addr, Month) DO UPDATE SET n = n + 1; ";
}

std::string LinkDeleteEffects(const std::string& a) {
    return CountDown("pvx_link_day", WithAlias("Addr = $.Addr AND Day = ", a) + DayGroupSql(a)) +
           CountDown("pvx_link_month",
                     WithAlias("Addr = $.Addr AND Month = ", a) + MonthOfRowSql(a));
}

std::vector<std::string> TriggerStatements() {
    auto trigger = [](const char* name, const char* when, const std::string& body) {
        return std::string("CREATE TRIGGER ") + name + " " + when + " BEGIN " + body + "END";
    };
    return {
        trigger("pvx_smsmsg_insert", "AFTER INSERT ON SMSMsg", SmsInsertEffects("new")),
        trigger("pvx_smsmsg_delete", "AFTER DELETE ON SMSMsg", SmsDeleteEffects("old")),
        trigger("pvx_smsmsg_update",
                "AFTER UPDATE OF MsgID, SendAddress, Sender, Folder, DTime ON SMSMsg",
                SmsDeleteEffects("old") + SmsInsertEffects("new")),
        trigger("pvx_msgrec_insert", "AFTER INSERT ON MsgRec", RecInsertEffects("new")),
        trigger("pvx_msgrec_delete", "AFTER DELETE ON MsgRec", RecDeleteEffects("old")),
        trigger("pvx_msgrec_update", "AFTER UPDATE OF MsgRecID, RecAddress, RecName, MsgID ON MsgRec",
                RecDeleteEffects("old") + RecInsertEffects("new")),
        trigger("pvx_link_insert", "AFTER INSERT ON pvx_link", LinkInsertEffects("new")),
        trigger("pvx_link_delete", "AFTER DELETE ON pvx_link", LinkDeleteEffects("old")),
        trigger("pvx_link_update", "AFTER UPDATE OF MsgID, Addr, DTime ON pvx_link",
                LinkDeleteEffects("old") + LinkInsertEffects("new")),
    };
}

// Fills the tables from the messages, the same values the triggers would have reached.
std::vector<std::string> FillStatements() {
    return {
        "INSERT INTO pvx_folder_count(Folder, n) SELECT Folder, count(*) FROM SMSMsg WHERE "
        "Folder IS NOT NULL GROUP BY Folder",
        "INSERT INTO pvx_folder_day(Folder, Day, n) SELECT Folder, " + DayGroupSql("SMSMsg") +
            ", count(*) FROM SMSMsg WHERE Folder IS NOT NULL GROUP BY 1, 2",
        "INSERT INTO pvx_sent_sender(Address, n) SELECT SendAddress, count(*) FROM SMSMsg WHERE "
        "SendAddress IS NOT NULL AND Folder LIKE 'Sentedbox%' GROUP BY SendAddress",
        // With min() the other columns come from the row that holds the minimum.
        "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) SELECT 1, Sender IS NULL, "
        "coalesce(Sender, ''), SendAddress, min(MsgID) FROM SMSMsg GROUP BY Sender",
        "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) SELECT 0, RecName IS "
        "NULL, coalesce(RecName, ''), RecAddress, min(MsgRecID) FROM MsgRec GROUP BY RecName",
        "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT MsgID, Addr, DTime, max(s), "
        "sum(r) FROM (SELECT MsgID, SendAddress AS Addr, DTime, 1 AS s, 0 AS r FROM SMSMsg WHERE "
        "SendAddress IS NOT NULL AND " + ConversationSql("SMSMsg") +
            " UNION ALL SELECT m.MsgID, r.RecAddress, m.DTime, 0, 1 FROM MsgRec r JOIN SMSMsg m ON "
            "m.MsgID = r.MsgID WHERE r.RecAddress IS NOT NULL AND " + ConversationSql("m") +
            ") GROUP BY MsgID, Addr",
        "INSERT INTO pvx_link_day(Addr, Day, n) SELECT Addr, " + DayGroupSql("pvx_link") +
            ", count(*) FROM pvx_link GROUP BY 1, 2",
        MonthFillSql("pvx_folder_month", "Folder", "pvx_folder_day"),
        MonthFillSql("pvx_link_month", "Addr", "pvx_link_day"),
    };
}

const std::array<const char*, 8> kTableNames = {
    "pvx_folder_count", "pvx_folder_day", "pvx_sent_sender", "pvx_name",
    "pvx_link",         "pvx_link_day",   "pvx_folder_month", "pvx_link_month",
};

}  // namespace

namespace {

// A row's group by its delivery time: without one, its key shifted right by `shift` and moved
// below every other group; a time text shaped "....-..-" by its first `bytes` bytes; any other
// time the odd group 0.
std::string TimeGroupSql(const std::string& alias, int shift, int bytes) {
    const int64_t below = -(kUntimedGroupBase >> (shift - 8));
    const std::string text =
        "(CASE WHEN $.DTime IS NULL THEN ($.MsgID >> " + std::to_string(shift) + ") - " +
        std::to_string(below) +
        " WHEN typeof($.DTime) = 'text' AND substr($.DTime, 5, 1) = '-' AND substr($.DTime, 8, 1) "
        "= '-' THEN CAST(substr(CAST($.DTime AS BLOB), 1, " + std::to_string(bytes) +
        ") AS TEXT) ELSE 0 END)";
    return WithAlias(text.c_str(), alias);
}

}  // namespace

std::string DayGroupSql(const std::string& alias) { return TimeGroupSql(alias, 8, 10); }

std::string MonthGroupSql(const std::string& day) {
    return "(CASE WHEN typeof(" + day + ") = 'integer' THEN (" + day + ") >> " +
           std::to_string(kMonthShift) + " ELSE CAST(substr(CAST(" + day +
           " AS BLOB), 1, 7) AS TEXT) END)";
}

std::string MonthOfRowSql(const std::string& alias) {
    return TimeGroupSql(alias, 8 + kMonthShift, 7);
}

bool HasTallies(CSqliteDb& db) {
    int32_t n = 0;
    const int rc = SqliteQueryInt(
        db,
        "select count(*) from sqlite_master where name in ('pvx_folder_count', 'pvx_folder_day', "
        "'pvx_sent_sender', 'pvx_name', 'pvx_name_address', 'pvx_link', 'pvx_link_order', "
        "'pvx_link_day', 'pvx_smsmsg_insert', 'pvx_smsmsg_delete', 'pvx_smsmsg_update', "
        "'pvx_msgrec_insert', 'pvx_msgrec_delete', 'pvx_msgrec_update', 'pvx_link_insert', "
        "'pvx_link_delete', 'pvx_link_update', 'pvx_smsmsg_folder_order', 'pvx_folder_month', "
        "'pvx_link_month')",
        n);
    return rc == 0 && n == kTallyObjects;
}

bool BuildTallies(CSqliteDb& db, const ProgressFn& progress) {
    std::vector<std::string> steps;
    for (const char* name : kTriggerNames) steps.push_back(std::string("DROP TRIGGER IF EXISTS ") + name);
    for (const char* name : kTableNames) steps.push_back(std::string("DROP TABLE IF EXISTS ") + name);
    // A message's place in its folder, for the pages of each folder value.
    steps.push_back("CREATE INDEX IF NOT EXISTS pvx_smsmsg_folder_order ON SMSMsg(Folder, DTime, MsgID)");
    for (const char* sql : kTables) steps.push_back(sql);
    for (std::string& sql : FillStatements()) steps.push_back(std::move(sql));
    for (std::string& sql : TriggerStatements()) steps.push_back(std::move(sql));

    return RunStepsInTransaction(db, steps, progress);
}

void EnsureTallies(CSqliteDb& db, const ProgressFn& progress) {
    const std::string keep = db.lastError;
    if (!HasTallies(db)) BuildTallies(db, progress);
    db.lastError = keep;
}

namespace {

// Drops the row triggers (and runs more, such as emptying the tallies) all or nothing, inside the
// caller's transaction. The error text of the connection stays as it was.
bool SetTriggersAside(CSqliteDb& db, const std::vector<std::string>& more = {}) {
    const std::string keep = db.lastError;
    std::vector<std::string> steps;
    for (const char* name : kTriggerNames) steps.push_back(std::string("DROP TRIGGER ") + name);
    steps.insert(steps.end(), more.begin(), more.end());
    const bool setAside = RunAllOrNothing(db, steps);
    db.lastError = keep;
    return setAside;
}

// Creates whichever row triggers are missing. The error text of the connection stays as it was.
bool PutTriggersBack(CSqliteDb& db) {
    const std::string keep = db.lastError;
    bool ok = true;
    for (std::string sql : TriggerStatements()) {
        sql.insert(std::string("CREATE TRIGGER ").size(), "IF NOT EXISTS ");
        ok = SqliteExec(db, sql) && ok;
    }
    db.lastError = keep;
    return ok;
}

// Whether a trigger other than ours acts on the message tables: rows it writes could be anywhere,
// so the tallies could not be brought up to date from the added keys alone.
bool HasOtherMessageTriggers(CSqliteDb& db) {
    std::string sql =
        "select count(*) from sqlite_master where type = 'trigger' and lower(tbl_name) in "
        "('smsmsg', 'msgrec') and name not in (";
    for (size_t i = 0; i < kTriggerNames.size(); ++i)
        sql += std::string(i ? ", '" : "'") + kTriggerNames[i] + "'";
    sql += std::string(") and name not like '") + kMmsTriggerNameLike + "' escape '\\'";
    int32_t n = 0;
    return SqliteQueryInt(db, sql, n) != 0 || n != 0;
}

// What the triggers would have done for every message with a key above ?1 and every recipient row
// with a key above ?2, where those are all the rows added since the keys were taken, each message's
// recipient rows either added with it or already there (written before their message). The
// statements follow FillStatements, restricted to those keys and added to what is kept.
std::vector<std::string> CatchUpStatements() {
    const std::string added = "MsgID > ?1";
    std::vector<std::string> statements = {
        "INSERT INTO pvx_folder_count(Folder, n) SELECT Folder, count(*) FROM SMSMsg NOT "
        "INDEXED WHERE " + added +
            " AND Folder IS NOT NULL GROUP BY Folder ON CONFLICT(Folder) DO UPDATE SET n = n + "
            "excluded.n",
        "INSERT INTO pvx_folder_day(Folder, Day, n) SELECT Folder, " + DayGroupSql("SMSMsg") +
            ", count(*) FROM SMSMsg NOT INDEXED WHERE " + added +
            " AND Folder IS NOT NULL GROUP BY 1, 2 ON CONFLICT(Folder, Day) DO UPDATE SET n = n + "
            "excluded.n",
        "INSERT INTO pvx_folder_month(Folder, Month, n) SELECT Folder, " +
            MonthOfRowSql("SMSMsg") + ", count(*) FROM SMSMsg NOT INDEXED WHERE " +
            added + " AND Folder IS NOT NULL GROUP BY 1, 2 ON CONFLICT(Folder, Month) DO UPDATE "
            "SET n = n + excluded.n",
        "INSERT INTO pvx_sent_sender(Address, n) SELECT SendAddress, count(*) FROM SMSMsg NOT "
        "INDEXED WHERE " + added +
            " AND SendAddress IS NOT NULL AND Folder LIKE 'Sentedbox%' GROUP BY SendAddress ON "
            "CONFLICT(Address) DO UPDATE SET n = n + excluded.n",
        // A name keeps its earlier first row; with min() the address comes from the minimum's row.
        "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) SELECT 1, Sender IS NULL, "
        "coalesce(Sender, ''), SendAddress, min(MsgID) FROM SMSMsg NOT INDEXED WHERE " + added +
            " GROUP BY Sender ON CONFLICT(Side, NameNull, NameKey) DO UPDATE SET Address = "
            "excluded.Address, FirstID = excluded.FirstID WHERE excluded.FirstID < FirstID",
        "INSERT INTO pvx_name(Side, NameNull, NameKey, Address, FirstID) SELECT 0, RecName IS "
        "NULL, coalesce(RecName, ''), RecAddress, min(MsgRecID) FROM MsgRec NOT INDEXED WHERE "
        "MsgRecID > ?2 GROUP BY RecName ON CONFLICT(Side, NameNull, NameKey) DO UPDATE SET "
        "Address = excluded.Address, FirstID = excluded.FirstID WHERE excluded.FirstID < FirstID",
    };
    statements.insert(statements.end(), {
        // The links go in in key order, senders first, then each recipient row, as the triggers
        // would have put them (a repeated address counts up): no sort of them all is needed.
        "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT MsgID, SendAddress, DTime, "
        "1, 0 FROM SMSMsg NOT INDEXED WHERE " + added + " AND SendAddress IS NOT NULL AND " +
            ConversationSql("SMSMsg") + " ON CONFLICT(MsgID, Addr) DO UPDATE SET SRefs = 1",
        "INSERT INTO pvx_link(MsgID, Addr, DTime, SRefs, RRefs) SELECT m.MsgID, r.RecAddress, "
        "m.DTime, 0, 1 FROM MsgRec r JOIN SMSMsg m ON m.MsgID = r.MsgID WHERE r.MsgID > ?1 AND "
        "r.RecAddress IS NOT NULL AND " + ConversationSql("m") +
            " ORDER BY r.MsgID ON CONFLICT(MsgID, Addr) DO UPDATE SET RRefs = RRefs + 1"});
    statements.push_back(
        "INSERT INTO pvx_link_day(Addr, Day, n) SELECT Addr, " + DayGroupSql("pvx_link") +
            ", count(*) FROM pvx_link WHERE " + added +
            " GROUP BY +Addr, 2 ON CONFLICT(Addr, Day) DO UPDATE SET n = n + excluded.n");
    statements.push_back(
        "INSERT INTO pvx_link_month(Addr, Month, n) SELECT Addr, " +
            MonthOfRowSql("pvx_link") + ", count(*) FROM pvx_link WHERE " + added +
            " GROUP BY +Addr, 2 ON CONFLICT(Addr, Month) DO UPDATE SET n = n + excluded.n");
    return statements;
}

// Whether the messages added since the highest key was `keyBefore` outnumber the `storedBefore`
// that were there then.
bool ManyAdded(CSqliteDb& db, int64_t keyBefore, int64_t storedBefore) {
    const auto highest = HighestKey(db, kHighestMessageSql);
    return highest && *highest - keyBefore > storedBefore;
}

}  // namespace

bool SetTalliesAsideForDeleteAll(CSqliteDb& db) {
    if (db.transactionDepth == 0 || !HasTallies(db)) return false;
    std::vector<std::string> empty;
    for (const char* name : kTableNames) empty.push_back(std::string("DELETE FROM ") + name);
    return SetTriggersAside(db, empty);
}

bool PutTalliesBackAfterDeleteAll(CSqliteDb& db) {
    if (PutTriggersBack(db)) return true;
    db.lastError = "the tallies' triggers could not be restored";
    return false;
}

bool AddWithoutRowTriggers(CSqliteDb& db, const std::function<bool(const CatchUpFn&)>& adds) {
    const CatchUpFn nothingToDo = [] { return true; };
    // Only a transaction of the caller's own makes the set-aside invisible to everyone else and
    // undoes it with a failure.
    if (!InOwnTransaction(db) || !HasTallies(db) || HasOtherMessageTriggers(db))
        return adds(nothingToDo);
    const std::string keep = db.lastError;
    auto above = HighestKeys(db);
    // The messages there before, as the folder counts say (a few rows to read).
    const auto stored = HighestKey(db, "select coalesce(sum(n), 0) from pvx_folder_count");
    db.lastError = keep;
    if (!above || !stored || !SetTriggersAside(db)) return adds(nothingToDo);
    const int64_t keyBefore = above->message;

    // Each catch-up covers the rows added since the one before. Once the added messages
    // outnumber those before, the links' address order goes until the end: the links then go
    // in faster without it, and one sort builds it.
    bool linkOrderAside = false;
    const CatchUpFn catchUp = [&] {
        if (!above || sqlite3_get_autocommit(db.connection)) return false;
        if (!linkOrderAside && ManyAdded(db, keyBefore, *stored)) {
            if (!SqliteExec(db, "DROP INDEX pvx_link_order")) return false;
            linkOrderAside = true;
        }
        for (const std::string& sql : CatchUpStatements()) {
            // Parameters bind by position: ?2 takes both.
            CSqliteParams keys;
            const bool second = sql.find("?2") != std::string::npos;
            if (second || sql.find("?1") != std::string::npos)
                keys.push_back(CSqliteParam::Int64(above->message));
            if (second) keys.push_back(CSqliteParam::Int64(above->recipient));
            if (!SqliteExec(db, sql, keys)) return false;
        }
        above = HighestKeys(db);
        return above.has_value();
    };
    const bool added = adds(catchUp);
    // A failure that rolled the transaction back has brought the triggers and the tallies back.
    if (sqlite3_get_autocommit(db.connection)) return added;
    bool caughtUp = added && catchUp() &&
                    (!linkOrderAside ||
                     WithSmallSortRuns(db, [&] { return SqliteExec(db, kLinkOrderIndex); }));
    // The triggers go back whatever happened, so that a caller that keeps the transaction keeps
    // them; the caller undoes a failure, and the tallies with it. (An error that made SQLite end
    // the transaction itself has brought them back already.)
    if (sqlite3_get_autocommit(db.connection)) return false;
    if (!PutTriggersBack(db) && caughtUp) {
        db.lastError = "the tallies' triggers could not be restored";
        caughtUp = false;
    }
    return caughtUp;
}

}  // namespace parvox
