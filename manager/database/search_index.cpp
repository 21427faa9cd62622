#include "manager/database/search_index.h"

#include "manager/database/step_progress.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace parvox {
namespace {

// Letters without a decomposition, which the tokenizer's diacritics removal leaves alone, and
// their plain spellings; both sides of a pair take two bytes in UTF-8.
constexpr std::array<std::pair<const char*, const char*>, 12> kFolds = {{
    {"\xC3\x9F", "ss"},  // ß
    {"\xC3\xA6", "ae"},  // æ
    {"\xC3\x86", "ae"},  // Æ
    {"\xC5\x93", "oe"},  // œ
    {"\xC5\x92", "oe"},  // Œ
    {"\xC3\xB8", "oe"},  // ø
    {"\xC3\x98", "oe"},  // Ø
    {"\xC3\xBE", "th"},  // þ
    {"\xC3\x9E", "th"},  // Þ
    {"\xC4\x91", "dj"},  // đ
    {"\xC4\x90", "dj"},  // Đ
    {"\xC5\x82", "l "},  // ł: a letter and a separator, so "łódź" still finds "lodz" as a prefix
}};

// The folds as SQL around an expression.
std::string FoldSql(const std::string& expr) {
    std::string sql = expr;
    for (const auto& [from, to] : kFolds)
        sql = "replace(" + sql + ", '" + from + "', '" + to + "')";
    return sql;
}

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

std::string PersonSql(const std::string& name, const std::string& address) {
    return "coalesce(" + name + ", '') || ' ' || coalesce(" + address + ", '') || " +
           NumberSuffixesSql(address);
}

// The entry of each message: its key in delivery-time order, the text, and the people. Two views,
// since SQLite's parser takes only so much nesting in one statement.
std::string RawViewSql() {
    const std::string key =
        "((coalesce(max(min(CAST(strftime('%s', m.DTime) AS INTEGER), 4294967295), -4294967296), "
        "-4294967296) << " + std::to_string(kSearchKeyShift) + ") + m.MsgID)";
    // Recipients in key order, so the entry is the same whenever it is made.
    const std::string recipients =
        "coalesce((SELECT group_concat(p, ' ') FROM (SELECT " + PersonSql("r.RecName", "r.RecAddress") +
        " AS p FROM MsgRec r WHERE r.MsgID = m.MsgID ORDER BY r.MsgRecID)), '')";
    return "CREATE VIEW pvx_search_raw AS SELECT " + key + " AS SearchKey, m.MsgID AS MsgID, " +
           "coalesce(m.Subject, '') AS Body, " + PersonSql("m.Sender", "m.SendAddress") +
           " || ' ' || " + recipients + " AS People FROM SMSMsg m WHERE m.MsgID BETWEEN 0 AND " +
           std::to_string(kSearchMsgIdMask);
}

std::string SourceViewSql() {
    return "CREATE VIEW pvx_search_source AS SELECT SearchKey, MsgID, " + FoldSql("Body") +
           " AS Body, " + FoldSql("People") + " AS People FROM pvx_search_raw";
}

constexpr const char* kTableSql =
    "CREATE VIRTUAL TABLE pvx_search USING fts5(Body, People, content='', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')";
// The changes the triggers record, in order: an entry to take out of the index (Op 1, with the
// values it was made from) or to put in (Op 0). The triggers never write the index itself: with
// SQLite 3.40 a statement that deletes rows of a table whose trigger names a virtual table fails
// ("no such table") when it is the first on its connection after another connection changed
// the schema, which would break other programs' deletions after an import.
constexpr const char* kQueueSql =
    "CREATE TABLE pvx_search_queue(Id INTEGER PRIMARY KEY, Op INTEGER NOT NULL, "
    "SearchKey INTEGER NOT NULL, Body, People)";

// Indexes the messages a condition on the view's MsgID picks, at once.
std::string IndexSql(const std::string& which) {
    return "INSERT INTO pvx_search(rowid, Body, People) SELECT SearchKey, Body, People FROM "
           "pvx_search_source WHERE MsgID " + which;
}
// What the triggers record for the messages a condition picks.
std::string QueueSql(int op, const std::string& which) {
    return "INSERT INTO pvx_search_queue(Op, SearchKey, Body, People) SELECT " +
           std::to_string(op) + ", SearchKey, Body, People FROM pvx_search_source WHERE MsgID " +
           which;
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
    return {
        {"pvx_search_msg_insert", "AFTER INSERT ON SMSMsg", AddSql("= new.MsgID")},
        {"pvx_search_msg_delete", "BEFORE DELETE ON SMSMsg", DropSql("= old.MsgID")},
        {"pvx_search_msg_update_old", "BEFORE " + msgUpdate, DropSql("= old.MsgID")},
        {"pvx_search_msg_update_new", "AFTER " + msgUpdate, AddSql("= new.MsgID")},
        {"pvx_search_rec_insert_old", "BEFORE INSERT ON MsgRec", DropSql("= new.MsgID")},
        {"pvx_search_rec_insert_new", "AFTER INSERT ON MsgRec", AddSql("= new.MsgID")},
        {"pvx_search_rec_delete_old", "BEFORE DELETE ON MsgRec", DropSql("= old.MsgID")},
        {"pvx_search_rec_delete_new", "AFTER DELETE ON MsgRec", AddSql("= old.MsgID")},
        // An IN list takes a message once when both keys are the same.
        {"pvx_search_rec_update_old", "BEFORE " + recUpdate, DropSql("IN (old.MsgID, new.MsgID)")},
        {"pvx_search_rec_update_new", "AFTER " + recUpdate, AddSql("IN (old.MsgID, new.MsgID)")},
    };
}

std::string CreateTriggerSql(const TriggerDef& t, bool ifNotExists) {
    return std::string("CREATE TRIGGER ") + (ifNotExists ? "IF NOT EXISTS " : "") + t.name + " " +
           t.when + " BEGIN " + t.body + "; END";
}

// Runs statements as one group: inside the caller's transaction through a savepoint, else in a
// transaction of its own. The connection's error text tells a failure; nothing stays of it.
bool RunAllOrNothing(CSqliteDb& db, const std::vector<std::string>& steps) {
    if (!SqliteExec(db, "SAVEPOINT pvx_search_steps")) return false;
    for (const std::string& step : steps) {
        if (!SqliteExec(db, step)) {
            const std::string error = db.lastError;
            SqliteExec(db, "ROLLBACK TO pvx_search_steps");
            SqliteExec(db, "RELEASE pvx_search_steps");
            db.lastError = error;
            return false;
        }
    }
    if (SqliteExec(db, "RELEASE pvx_search_steps")) return true;
    const std::string error = db.lastError;
    SqliteExec(db, "ROLLBACK TO pvx_search_steps");
    SqliteExec(db, "RELEASE pvx_search_steps");
    db.lastError = error;
    return false;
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

std::optional<int64_t> HighestMessageKey(CSqliteDb& db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.connection, "select coalesce(max(MsgID), 0) from SMSMsg", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<int64_t> key;
    if (sqlite3_step(stmt) == SQLITE_ROW) key = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return key;
}

bool InOwnTransaction(CSqliteDb& db) {
    return db.transactionDepth > 0 && !sqlite3_get_autocommit(db.connection);
}

}  // namespace

std::string FoldSearchText(std::string text) {
    for (const auto& [from, to] : kFolds) {
        const std::string f = from;
        for (size_t at = text.find(f); at != std::string::npos; at = text.find(f, at + 2))
            text.replace(at, 2, to);
    }
    return text;
}

bool HasSearchIndex(CSqliteDb& db) {
    std::string names = "'pvx_search', 'pvx_search_queue', 'pvx_search_raw', 'pvx_search_source'";
    const auto triggers = Triggers();
    for (const TriggerDef& t : triggers) names += std::string(", '") + t.name + "'";
    int32_t n = 0;
    const int rc = SqliteQueryInt(
        db, "select count(*) from sqlite_master where name in (" + names + ")", n);
    return rc == 0 && n == static_cast<int32_t>(triggers.size()) + 4;
}

bool BuildSearchIndex(CSqliteDb& db, const ProgressFn& progress) {
    std::vector<std::string> steps;
    for (const TriggerDef& t : Triggers())
        steps.push_back(std::string("DROP TRIGGER IF EXISTS ") + t.name);
    steps.push_back("DROP VIEW IF EXISTS pvx_search_source");
    steps.push_back("DROP VIEW IF EXISTS pvx_search_raw");
    steps.push_back("DROP TABLE IF EXISTS pvx_search");
    steps.push_back("DROP TABLE IF EXISTS pvx_search_queue");
    steps.push_back(kTableSql);
    steps.push_back(kQueueSql);
    steps.push_back(RawViewSql());
    steps.push_back(SourceViewSql());
    steps.push_back(IndexSql("IS NOT NULL"));
    // One segment reads fastest; the triggers and imports add small ones that merge as they go.
    steps.push_back("INSERT INTO pvx_search(pvx_search) VALUES('optimize')");
    for (const TriggerDef& t : Triggers()) steps.push_back(CreateTriggerSql(t, false));

    return RunStepsInTransaction(db, steps, progress);
}

void EnsureSearchIndex(CSqliteDb& db, const ProgressFn& progress) {
    const std::string keep = db.lastError;
    if (!HasSearchIndex(db)) BuildSearchIndex(db, progress);
    db.lastError = keep;
}

bool AddWithoutSearchTriggers(CSqliteDb& db, const std::function<bool()>& adds) {
    if (!InOwnTransaction(db) || !HasSearchIndex(db) || HasOtherMessageTriggers(db))
        return adds();
    const std::string keep = db.lastError;
    const auto before = HighestMessageKey(db);
    db.lastError = keep;
    if (!before || !SetTriggersAside(db)) return adds();

    const bool added = adds();
    // A rollback among adds' statements has brought the triggers back with the old index.
    if (sqlite3_get_autocommit(db.connection)) return added;
    const bool indexed =
        added && SqliteExec(db, IndexSql("> ?"), {CSqliteParam::Int64(*before)});
    if (sqlite3_get_autocommit(db.connection)) return false;
    if (!PutTriggersBack(db) && indexed) {
        db.lastError = "the search index's triggers could not be restored";
        return false;
    }
    return indexed;
}

bool WithoutSearchTriggers(CSqliteDb& db, const std::function<void()>& statements) {
    if (!InOwnTransaction(db) || !HasSearchIndex(db) ||
        !SetTriggersAside(db, {"INSERT INTO pvx_search(pvx_search) VALUES('delete-all')",
                               "DELETE FROM pvx_search_queue"})) {
        statements();
        return true;
    }
    statements();
    if (sqlite3_get_autocommit(db.connection)) return true;  // rolled back: all as before
    // Whatever the statements left (nothing, when they all ran) is in the index again.
    const std::string keep = db.lastError;
    const bool indexed = SqliteExec(db, IndexSql("IS NOT NULL"));
    const std::string error = db.lastError;
    const bool back = PutTriggersBack(db);
    db.lastError = indexed ? keep : error;
    if (indexed && !back) db.lastError = "the search index's triggers could not be restored";
    return indexed && back;
}

bool ApplySearchChanges(CSqliteDb& db) {
    int32_t waiting = 0;
    const std::string keep = db.lastError;
    if (SqliteQueryInt(db, "select exists (select 1 from pvx_search_queue)", waiting) != 0 ||
        waiting == 0) {
        db.lastError = keep;
        return true;
    }
    // In the order recorded: a message changed twice goes out and in twice.
    const bool ok = RunAllOrNothing(
        db, {"INSERT INTO pvx_search(pvx_search, rowid, Body, People) SELECT CASE Op WHEN 1 THEN "
             "'delete' END, SearchKey, Body, People FROM pvx_search_queue ORDER BY Id",
             "DELETE FROM pvx_search_queue"});
    db.lastError = keep;
    return ok;
}

}  // namespace parvox
