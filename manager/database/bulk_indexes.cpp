#include "manager/database/bulk_indexes.h"

#include "manager/database/added_keys.h"
#include "manager/database/set_aside.h"

#include <sqlite3.h>

namespace parvox {
namespace {

// Our indexes of the message tables that nothing reads while an import stores its records.
constexpr const char* kSetAsideSql =
    "select name, sql from sqlite_master where type = 'index' and sql is not null and "
    "lower(tbl_name) in ('smsmsg', 'msgrec') and name like 'pvx\\_%' escape '\\' and name not in "
    "(?, 'pvx_msgrec_msgid') order by name";

// The messages stored: the kept folder counts (a few rows) and the messages without a folder
// (through the folder order index); without the tallies, counted.
constexpr const char* kStoredSql =
    "select coalesce(sum(n), 0) + (select count(*) from SMSMsg where Folder is null) from "
    "pvx_folder_count";
constexpr const char* kCountedSql = "select count(*) from SMSMsg";

}  // namespace

IndexesSetAside::IndexesSetAside(CSqliteDb& db, uint64_t expected, bool duplicatesInMemory)
    : db_(db) {
    if (expected == 0 || !db.connection || sqlite3_get_autocommit(db.connection)) return;
    const std::string keep = db.lastError;
    int32_t stored = 0;
    if ((SqliteQueryInt(db, kStoredSql, stored) == -1 &&
         SqliteQueryInt(db, kCountedSql, stored) == -1) ||
        static_cast<uint64_t>(stored) >= expected) {
        db.lastError = keep;
        return;
    }
    const bool withDuplicates = duplicatesInMemory && HoldsNoMessage(db);
    const auto rows = SqliteQuery(
        db, kSetAsideSql,
        {CSqliteParam::Text(withDuplicates ? "" : "pvx_smsmsg_duplicate")});
    std::vector<std::pair<std::string, std::string>> indexes;
    if (rows)
        for (const CSqliteRow& row : *rows)
            indexes.emplace_back(GetText(row, "name"), GetText(row, "sql"));
    // All of them or none, so that PutBack knows exactly what is missing.
    if (!indexes.empty() && SqliteExec(db, "SAVEPOINT pvx_indexes_aside")) {
        bool ok = true;
        for (const auto& index : indexes)
            ok = ok && SqliteExec(db, "DROP INDEX \"" + index.first + "\"");
        if (ok)
            dropped_ = std::move(indexes);
        else
            SqliteExec(db, "ROLLBACK TO pvx_indexes_aside");
        SqliteExec(db, "RELEASE pvx_indexes_aside");
    }
    db.lastError = keep;
}

bool IndexesSetAside::PutBack() {
    if (dropped_.empty()) return true;
    const bool built = WithSmallSortRuns(db_, [&] {
        for (const auto& index : dropped_)
            if (!SqliteExec(db_, index.second)) return false;
        return true;
    });
    if (built) dropped_.clear();
    return built;
}

std::vector<std::string> IndexesSetAside::Names() const {
    std::vector<std::string> names;
    for (const auto& index : dropped_) names.push_back(index.first);
    return names;
}

}  // namespace parvox
