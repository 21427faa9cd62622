/*
 * Adds each sender the query returns to the caller's set, keeping its earlier entries; a failed
 * query adds nothing.
 */
#include "manager/database/own_numbers.h"

#include "manager/database/export.h"

namespace parvox {

std::optional<Outcome> LoadOwnAddresses(CSqliteDb& db, std::set<std::string>& own) {
    const auto rows = SqliteQuery(db, kOwnAddressesSql);
    if (!rows) return Outcome{ExportFailure(db.lastError), true};
    for (const CSqliteRow& row : *rows) own.insert(GetText(row, "SendAddress"));
    return std::nullopt;
}

}  // namespace parvox
