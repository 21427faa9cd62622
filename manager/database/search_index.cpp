#include "manager/database/search_index.h"

#include "manager/database/mms_parts.h"
#include "manager/database/mms_schema.h"
#include "manager/database/search_tokenizer.h"
#include "manager/database/set_aside.h"
#include "manager/database/step_progress.h"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace parvox {
namespace {

// An address, its digit suffixes when it is a phone number (digits after an optional "+"):
// every suffix of three digits or more after the first (the whole number is a word of the
// address already). A prefix query on a suffix is a match anywhere inside the number. A number
// written with spaces or dashes has its groups as words already.
std::string NumberSuffixesSql(const std::string& address) {
    const std::string digits = "ltrim(" + address + ", '+')";
    std::string suffixes;
    constexpr int kLongestNumber = 20;
    for (int k = 2; k + 2 <= kLongestNumber; ++k) {
        const std::string ks = std::to_string(k);
        suffixes += (suffixes.empty() ? "" : " || ") + std::string("CASE WHEN length(d) >= ") +
                    std::to_string(k + 2) + " THEN ' ' || substr(d, " + ks + ") ELSE '' END";
    }
    return "coalesce((SELECT CASE WHEN d <> '' AND d NOT GLOB '*[^0-9]*' THEN " + suffixes +
           " ELSE '' END FROM (SELECT " + digits + " AS d)), '')";
}

}  // namespace

// The words of a person (a name and an address) as the person index holds them; the tokenizer
// folds them as it folds the texts.
std::string PersonWordsSql(const std::string& name, const std::string& address) {
    return name + " || ' ' || " + address + " || " + NumberSuffixesSql(address);
}

namespace {

// A person's word in the message index: "p" and the person's key.
std::string PersonTokenSql(const std::string& name, const std::string& address) {
    return "coalesce((SELECT 'p' || Id FROM pvx_search_person WHERE Name = coalesce(" + name +
           ", '') AND Address = coalesce(" + address + ", '')), '')";
}

// The entry of each message: its key (month, then message key or slot), the text, the words
// of its sender and recipients (in key order, so the entry is the same whenever it is made), and
// the names of its attachments when it is an MMS (UTF-8, where the text is in the code page: the
// fold reads each as what it is). A message without a key (SearchKeySql) is not indexed.
std::string RawViewSql() {
    const std::string recipients =
        "coalesce((SELECT group_concat(p, ' ') FROM (SELECT " +
        PersonTokenSql("r.RecName", "r.RecAddress") +
        " AS p FROM MsgRec r WHERE r.MsgID = m.MsgID ORDER BY r.MsgRecID)), '')";
    return "CREATE VIEW pvx_search_raw AS SELECT " + SearchKeySql("m") +
           " AS SearchKey, m.MsgID AS MsgID, coalesce(m.Subject, '') AS Body, " +
           PersonTokenSql("m.Sender", "m.SendAddress") + " || ' ' || " + recipients +
           " AS People, " + MmsAttachmentNamesSql("m.MsgID") + " AS Names FROM SMSMsg m";
}

// The entries as the triggers record them, and the code page of their texts: the index holds
// them folded for it (search_tokenizer.h), so another code page needs the index made again.
std::string SourceViewSql(const std::string& codePage) {
    return "CREATE VIEW pvx_search_source AS SELECT SearchKey, MsgID, Body, People, Names, '" +
           codePage + "' AS CodePage FROM pvx_search_raw WHERE SearchKey IS NOT NULL";
}

constexpr const char* kTableSql =
    "CREATE VIRTUAL TABLE pvx_search USING fts5(Body, People, content='', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')";
// The slots of messages whose keys lie outside 0 .. kSearchDirectKeys - 1: never used again,
// since the index's entries hold them.
constexpr const char* kSlotSql =
    "CREATE TABLE pvx_search_slot(Slot INTEGER PRIMARY KEY AUTOINCREMENT, MsgID INTEGER NOT NULL "
    "UNIQUE)";
// Everyone who sent or received a message, once: a name and an address ('' for none), and how
// many message and recipient rows name them; a person named by none is taken out. Keys are never
// used again, since the message entries and the person index hold them.
constexpr const char* kPersonSql =
    "CREATE TABLE pvx_search_person(Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL, "
    "Address TEXT NOT NULL, Refs INTEGER NOT NULL, UNIQUE(Name, Address))";
// The words of each person, under the person's key.
constexpr const char* kPeopleSql =
    "CREATE VIRTUAL TABLE pvx_search_people USING fts5(Words, "
    "tokenize='unicode61 remove_diacritics 2')";
// The changes the triggers record, in order: an entry to take out of the index (Op 1, with the
// values it was made from) or to put in (Op 0). The triggers never write the index itself: with
// SQLite 3.40 a statement that deletes rows of a table whose trigger names a virtual table fails
// ("no such table") when it is the first on its connection after another connection changed
// the schema, which would break other programs' deletions after an import.
constexpr const char* kQueueSql =
    "CREATE TABLE pvx_search_queue(Id INTEGER PRIMARY KEY, Op INTEGER NOT NULL, "
    "SearchKey INTEGER NOT NULL, Body, People, Names)";

// Counts a row that names a person, adding the person when new. Plain statements: an OR IGNORE
// or an upsert in a trigger would take the outer statement's OR REPLACE, which gives a known
// person a new key.
std::string AddPersonSql(const std::string& name, const std::string& address) {
    const std::string n = "coalesce(" + name + ", '')", a = "coalesce(" + address + ", '')";
    return "INSERT INTO pvx_search_person(Name, Address, Refs) SELECT " + n + ", " + a +
           ", 0 WHERE NOT EXISTS (SELECT 1 FROM pvx_search_person WHERE Name = " + n +
           " AND Address = " + a + "); UPDATE pvx_search_person SET Refs = Refs + 1 WHERE Name = " +
           n + " AND Address = " + a;
}

// Counts a row that named a person no more, taking out a person no row names.
std::string DropPersonSql(const std::string& name, const std::string& address) {
    const std::string which = " WHERE Name = coalesce(" + name + ", '') AND Address = coalesce(" +
                              address + ", '')";
    return "UPDATE pvx_search_person SET Refs = Refs - 1" + which +
           "; DELETE FROM pvx_search_person" + which + " AND Refs <= 0";
}

// The people of the messages with keys above `messagesAbove` and of the recipient rows with keys
// above `recipientsAbove`, counted at once.
std::string AddPeopleAboveSql(int64_t messagesAbove, int64_t recipientsAbove) {
    return "INSERT INTO pvx_search_person(Name, Address, Refs) SELECT n, a, count(*) FROM (SELECT "
           "coalesce(Sender, '') AS n, coalesce(SendAddress, '') AS a FROM SMSMsg WHERE MsgID > " +
           std::to_string(messagesAbove) +
           " UNION ALL SELECT coalesce(RecName, ''), coalesce(RecAddress, '') FROM MsgRec WHERE "
           "MsgRecID > " + std::to_string(recipientsAbove) +
           ") WHERE true GROUP BY n, a ON CONFLICT(Name, Address) DO UPDATE SET Refs = Refs + "
           "excluded.Refs";
}
std::string AddAllPeopleSql() {
    return AddPeopleAboveSql(std::numeric_limits<int64_t>::min(),
                             std::numeric_limits<int64_t>::min());
}

// Whether the triggers recorded changes, or people came or went, since the index last took them in.
// (The person index's own count and highest key would read every row of it; its content table
// holds one row per person.)
constexpr const char* kChangesWaitingSql =
    "select exists (select 1 from pvx_search_queue) or coalesce((select max(Id) from "
    "pvx_search_person), 0) > coalesce((select max(id) from pvx_search_people_content), 0) or "
    "(select count(*) from pvx_search_person) <> (select count(*) from "
    "pvx_search_people_content)";

// Takes the people gone out of the person index (a few thousand rows at most).
constexpr const char* kIndexGonePeopleSql =
    "DELETE FROM pvx_search_people WHERE rowid NOT IN (SELECT Id FROM pvx_search_person)";

// Puts the people not yet in the person index into it (keys only grow).
std::string IndexNewPeopleSql() {
    return "INSERT INTO pvx_search_people(rowid, Words) SELECT Id, pvx_search_fold(" +
           PersonWordsSql("Name", "Address") + ")" +
           " FROM pvx_search_person WHERE Id > coalesce((SELECT max(id) FROM "
           "pvx_search_people_content), 0) ORDER BY Id";
}

// Indexes the messages a condition on the view's MsgID picks, at once, in key order: a key
// below the last one makes the index write out what it holds as a segment of its own, and
// merging those later leaves free pages behind.
std::string IndexSql(const std::string& which) {
    return "INSERT INTO pvx_search(rowid, Body, People) SELECT SearchKey, pvx_search_fold(Body, "
           "Names), People FROM pvx_search_source WHERE MsgID " + which + " ORDER BY SearchKey";
}
// Gives a message keyed outside the direct keys its slot, unless it has one (a plain statement,
// as for the people: the outer statement's OR REPLACE must find no conflict here).
std::string AddSlotSql(const std::string& msgId) {
    return "INSERT INTO pvx_search_slot(MsgID) SELECT " + msgId + " WHERE NOT (" + msgId +
           " BETWEEN 0 AND " + std::to_string(kSearchDirectKeys - 1) +
           ") AND NOT EXISTS (SELECT 1 FROM pvx_search_slot WHERE MsgID = " + msgId + ")";
}
std::string DropSlotSql(const std::string& msgId) {
    return "DELETE FROM pvx_search_slot WHERE MsgID = " + msgId;
}
// The slots of the messages a condition on their key picks, in key order.
std::string AddSlotsSql(const std::string& which) {
    return "INSERT INTO pvx_search_slot(MsgID) SELECT MsgID FROM SMSMsg WHERE MsgID " + which +
           " AND NOT (MsgID BETWEEN 0 AND " + std::to_string(kSearchDirectKeys - 1) +
           ") AND MsgID NOT IN (SELECT MsgID FROM pvx_search_slot) ORDER BY MsgID";
}

// What the triggers record for the messages a condition picks.
std::string QueueSql(int op, const std::string& which) {
    return "INSERT INTO pvx_search_queue(Op, SearchKey, Body, People, Names) SELECT " +
           std::to_string(op) + ", SearchKey, Body, People, Names FROM pvx_search_source WHERE "
           "MsgID " + which;
}
std::string AddSql(const std::string& which) { return QueueSql(0, which); }
std::string DropSql(const std::string& which) { return QueueSql(1, which); }

struct TriggerDef {
    const char* name;
    std::string when;
    std::string body;
};

std::vector<TriggerDef> Triggers() {
    const std::string msgUpdate = "UPDATE OF MsgID, SendAddress, Sender, Subject, DTime ON SMSMsg";
    const std::string recUpdate = "UPDATE OF MsgID, RecAddress, RecName ON MsgRec";
    const std::string partUpdate =
        "UPDATE OF MsgID, ContentType, Name, FileName, ContentLocation ON pvx_mms_part";
    // A renumbered message's parts follow its key before its entry is made, whether the MMS
    // tables' own trigger has moved them yet or not (SQLite does not promise which runs first);
    // a part that follows its renumbered message changes no entry of its own, since the old
    // entry went and the new one is made here.
    const std::string partsFollow =
        "UPDATE pvx_mms_part SET MsgID = new.MsgID WHERE MsgID = old.MsgID AND old.MsgID IS NOT "
        "new.MsgID; ";
    const std::string partMoved =
        " WHEN old.MsgID IS NULL OR old.MsgID IS new.MsgID OR EXISTS (SELECT 1 FROM SMSMsg WHERE "
        "MsgID = old.MsgID)";
    // The people are counted after the entries that name them are recorded: an entry to take
    // out still finds its people's keys.
    const std::string sender = AddPersonSql("new.Sender", "new.SendAddress") + "; ";
    const std::string recipient = AddPersonSql("new.RecName", "new.RecAddress") + "; ";
    const std::string oldSender = "; " + DropPersonSql("old.Sender", "old.SendAddress");
    const std::string oldRecipient = "; " + DropPersonSql("old.RecName", "old.RecAddress");
    // A message keyed outside the direct keys has its slot before its entry is made, and keeps
    // it until the entry to take out has been recorded.
    const std::string slot = AddSlotSql("new.MsgID") + "; ";
    return {
        {"pvx_search_msg_insert", "AFTER INSERT ON SMSMsg", slot + sender + AddSql("= new.MsgID")},
        {"pvx_search_msg_delete", "BEFORE DELETE ON SMSMsg", DropSql("= old.MsgID")},
        {"pvx_search_msg_deleted", "AFTER DELETE ON SMSMsg",
         DropPersonSql("old.Sender", "old.SendAddress") + "; " + DropSlotSql("old.MsgID")},
        {"pvx_search_msg_update_old", "BEFORE " + msgUpdate, DropSql("= old.MsgID")},
        {"pvx_search_msg_update_new", "AFTER " + msgUpdate,
         partsFollow + slot + sender + AddSql("= new.MsgID") + oldSender + "; " +
             DropSlotSql("old.MsgID") + " AND old.MsgID IS NOT new.MsgID"},
        {"pvx_search_rec_insert_old", "BEFORE INSERT ON MsgRec", DropSql("= new.MsgID")},
        {"pvx_search_rec_insert_new", "AFTER INSERT ON MsgRec", recipient + AddSql("= new.MsgID")},
        {"pvx_search_rec_delete_old", "BEFORE DELETE ON MsgRec", DropSql("= old.MsgID")},
        {"pvx_search_rec_delete_new", "AFTER DELETE ON MsgRec", AddSql("= old.MsgID") + oldRecipient},
        // An IN list takes a message once when both keys are the same.
        {"pvx_search_rec_update_old", "BEFORE " + recUpdate, DropSql("IN (old.MsgID, new.MsgID)")},
        {"pvx_search_rec_update_new", "AFTER " + recUpdate,
         recipient + AddSql("IN (old.MsgID, new.MsgID)") + oldRecipient},
        // An MMS's parts get their message after it was indexed (the import writes them
        // pending): their names join its entry then.
        {"pvx_search_part_insert_old", "BEFORE INSERT ON pvx_mms_part", DropSql("= new.MsgID")},
        {"pvx_search_part_insert_new", "AFTER INSERT ON pvx_mms_part", AddSql("= new.MsgID")},
        {"pvx_search_part_delete_old", "BEFORE DELETE ON pvx_mms_part", DropSql("= old.MsgID")},
        {"pvx_search_part_delete_new", "AFTER DELETE ON pvx_mms_part", AddSql("= old.MsgID")},
        {"pvx_search_part_update_old", "BEFORE " + partUpdate + partMoved,
         DropSql("IN (old.MsgID, new.MsgID)")},
        {"pvx_search_part_update_new", "AFTER " + partUpdate + partMoved,
         AddSql("IN (old.MsgID, new.MsgID)")},
    };
}

std::string CreateTriggerSql(const TriggerDef& t, bool ifNotExists) {
    return std::string("CREATE TRIGGER ") + (ifNotExists ? "IF NOT EXISTS " : "") + t.name + " " +
           t.when + " BEGIN " + t.body + "; END";
}

// Takes the triggers out (and runs more), all or nothing; the error text stays as it was.
bool SetTriggersAside(CSqliteDb& db, std::vector<std::string> more = {}) {
    const std::string keep = db.lastError;
    std::vector<std::string> steps;
    for (const TriggerDef& t : Triggers()) steps.push_back(std::string("DROP TRIGGER ") + t.name);
    for (std::string& sql : more) steps.push_back(std::move(sql));
    const bool ok = RunAllOrNothing(db, steps);
    db.lastError = keep;
    return ok;
}

bool PutTriggersBack(CSqliteDb& db) {
    const std::string keep = db.lastError;
    bool ok = true;
    for (const TriggerDef& t : Triggers()) ok = SqliteExec(db, CreateTriggerSql(t, false)) && ok;
    db.lastError = keep;
    return ok;
}

// Whether a trigger that is none of this program's acts on the message tables: the rows it
// writes could be anywhere, so indexing the added keys alone might miss some.
bool HasOtherMessageTriggers(CSqliteDb& db) {
    int32_t n = 0;
    return SqliteQueryInt(db,
                          "select count(*) from sqlite_master where type = 'trigger' and "
                          "lower(tbl_name) in ('smsmsg', 'msgrec') and name not like 'pvx\\_%' "
                          "escape '\\'",
                          n) != 0 ||
           n != 0;
}

}  // namespace

std::string SearchKeySql(const std::string& m) {
    const std::string direct = std::to_string(kSearchDirectKeys);
    return "((" + SearchMonthSql(m + ".DTime") + " << " + std::to_string(kSearchKeyShift) +
           ") + CASE WHEN " + m + ".MsgID BETWEEN 0 AND " + direct + " - 1 THEN " + m +
           ".MsgID ELSE (SELECT " + direct + " + Slot FROM pvx_search_slot WHERE MsgID = " + m +
           ".MsgID AND Slot < " + direct + ") END)";
}

std::string MessageKeyOfSql(const std::string& key) {
    const std::string low = "(" + key + " & " + std::to_string(kSearchMsgIdMask) + ")";
    const std::string direct = std::to_string(kSearchDirectKeys);
    return "(CASE WHEN " + low + " < " + direct + " THEN " + low +
           " ELSE (SELECT MsgID FROM pvx_search_slot WHERE Slot = " + low + " - " + direct +
           ") END)";
}

std::string UnindexedMessagesSql() {
    const std::string direct = std::to_string(kSearchDirectKeys);
    return "select count(*) from SMSMsg where (MsgID < 0 or MsgID >= " + direct +
           ") and MsgID not in (select MsgID from pvx_search_slot where Slot < " + direct + ")";
}

std::string SearchMonthSql(const std::string& time) {
    return "max(coalesce(CAST(strftime('%Y', " + time + ") AS INTEGER) * 12 + "
           "CAST(strftime('%m', " + time + ") AS INTEGER) - 1, 0), 0)";
}

bool HasSearchIndex(CSqliteDb& db) {
    // Each piece as this version makes it: an index of another layout is made again. The
    // statements depend on the code page alone; each search asks, so they are made once.
    thread_local std::string madeFor;
    thread_local std::vector<std::string> made;
    const std::string codePage = SearchCodePage();
    if (made.empty() || madeFor != codePage) {
        made = {kTableSql, kPersonSql, kPeopleSql, kQueueSql, kSlotSql, RawViewSql(),
                SourceViewSql(codePage)};
        for (const TriggerDef& t : Triggers()) made.push_back(CreateTriggerSql(t, false));
        madeFor = codePage;
    }
    std::string list;
    CSqliteParams params;
    for (const std::string& sql : made) {
        list += list.empty() ? "?" : ", ?";
        params.push_back(CSqliteParam::Text(sql));
    }
    int32_t n = 0;
    const int rc = SqliteQueryInt(db,
                                  "select count(*) from sqlite_master where name like 'pvx\\_search%' "
                                  "escape '\\' and sql in (" + list + ")",
                                  n, params);
    return rc == 0 && n == static_cast<int32_t>(made.size());
}

bool BuildSearchIndex(CSqliteDb& db, const ProgressFn& progress) {
    RegisterSearchFunctions(db.connection);
    // The entries read the MMS parts' names.
    if (!EnsureMmsTables(db)) return false;
    const std::string codePage = SearchCodePage();
    std::vector<std::string> steps;
    for (const TriggerDef& t : Triggers())
        steps.push_back(std::string("DROP TRIGGER IF EXISTS ") + t.name);
    steps.push_back("DROP VIEW IF EXISTS pvx_search_source");
    steps.push_back("DROP VIEW IF EXISTS pvx_search_raw");
    for (const char* table : {"pvx_search", "pvx_search_people", "pvx_search_person",
                              "pvx_search_queue", "pvx_search_slot"})
        steps.push_back(std::string("DROP TABLE IF EXISTS ") + table);
    steps.push_back(kTableSql);
    steps.push_back(kPersonSql);
    steps.push_back(kPeopleSql);
    steps.push_back(kQueueSql);
    steps.push_back(kSlotSql);
    steps.push_back(RawViewSql());
    steps.push_back(SourceViewSql(codePage));
    steps.push_back(AddAllPeopleSql());
    steps.push_back(IndexNewPeopleSql());
    steps.push_back(AddSlotsSql("IS NOT NULL"));
    steps.push_back(IndexSql("IS NOT NULL"));
    // One segment reads fastest; the triggers and imports add small ones that merge as they go.
    steps.push_back("INSERT INTO pvx_search(pvx_search) VALUES('optimize')");
    for (const TriggerDef& t : Triggers()) steps.push_back(CreateTriggerSql(t, false));

    return RunStepsInTransaction(db, steps, progress);
}

void EnsureSearchIndex(CSqliteDb& db, const ProgressFn& progress) {
    const std::string keep = db.lastError;
    RegisterSearchFunctions(db.connection);
    if (!HasSearchIndex(db)) BuildSearchIndex(db, progress);
    db.lastError = keep;
}

bool AddWithoutSearchTriggers(CSqliteDb& db, const std::function<bool(const CatchUpFn&)>& adds) {
    const CatchUpFn nothingToDo = [] { return true; };
    if (!InOwnTransaction(db) || !HasSearchIndex(db) || HasOtherMessageTriggers(db))
        return adds(nothingToDo);
    RegisterSearchFunctions(db.connection);
    // What other programs changed goes in first, while this writer holds the file anyway.
    ApplySearchChanges(db);
    const std::string keep = db.lastError;
    auto above = HighestKeys(db);
    db.lastError = keep;
    if (!above || !SetTriggersAside(db)) return adds(nothingToDo);

    // Each catch-up indexes the messages added since the one before, their people first.
    const CatchUpFn catchUp = [&] {
        if (!above || sqlite3_get_autocommit(db.connection) ||
            !SqliteExec(db, AddPeopleAboveSql(above->message, above->recipient)) ||
            !SqliteExec(db, IndexNewPeopleSql()) ||
            !SqliteExec(db, AddSlotsSql("> ?"), {CSqliteParam::Int64(above->message)}) ||
            !SqliteExec(db, IndexSql("> ?"), {CSqliteParam::Int64(above->message)}))
            return false;
        above = HighestKeys(db);
        return above.has_value();
    };
    const bool added = adds(catchUp);
    // A rollback among adds' statements has brought the triggers back with the old index.
    if (sqlite3_get_autocommit(db.connection)) return added;
    const bool indexed = added && catchUp();
    if (sqlite3_get_autocommit(db.connection)) return false;
    if (!PutTriggersBack(db) && indexed) {
        db.lastError = "the search index's triggers could not be restored";
        return false;
    }
    return indexed;
}

bool SetSearchIndexAsideForDeleteAll(CSqliteDb& db) {
    RegisterSearchFunctions(db.connection);
    return InOwnTransaction(db) && HasSearchIndex(db) &&
           SetTriggersAside(db, {"INSERT INTO pvx_search(pvx_search) VALUES('delete-all')",
                                 "DELETE FROM pvx_search_queue",
                                 // The people go too: no name of a deleted message stays behind.
                                 "DELETE FROM pvx_search_people",
                                 "DELETE FROM pvx_search_person",
                                 "DELETE FROM pvx_search_slot"});
}

bool PutSearchIndexBackAfterDeleteAll(CSqliteDb& db) {
    RegisterSearchFunctions(db.connection);
    const std::string keep = db.lastError;
    const bool indexed = SqliteExec(db, AddAllPeopleSql()) &&
                         SqliteExec(db, IndexNewPeopleSql()) &&
                         SqliteExec(db, AddSlotsSql("IS NOT NULL")) &&
                         SqliteExec(db, IndexSql("IS NOT NULL"));
    const std::string error = db.lastError;
    const bool back = PutTriggersBack(db);
    db.lastError = indexed ? keep : error;
    if (indexed && !back) db.lastError = "the search index's triggers could not be restored";
    return indexed && back;
}

bool SearchChangesWaiting(CSqliteDb& db) {
    int32_t waiting = 0;
    const std::string keep = db.lastError;
    const int rc = SqliteQueryInt(db, kChangesWaitingSql, waiting);
    db.lastError = keep;
    return rc == 0 && waiting != 0;
}

bool ApplySearchChanges(CSqliteDb& db) {
    const std::string keep = db.lastError;
    RegisterSearchFunctions(db.connection);
    if (!SearchChangesWaiting(db)) return true;
    // In the order recorded: a message changed twice goes out and in twice.
    const bool ok = RunAllOrNothing(
        db, {kIndexGonePeopleSql, IndexNewPeopleSql(),
             "INSERT INTO pvx_search(pvx_search, rowid, Body, People) SELECT CASE Op WHEN 1 THEN "
             "'delete' END, SearchKey, pvx_search_fold(Body, Names), People FROM "
             "pvx_search_queue ORDER BY Id",
             "DELETE FROM pvx_search_queue"});
    db.lastError = keep;
    return ok;
}

}  // namespace parvox
