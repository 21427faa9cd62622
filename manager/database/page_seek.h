// The counts and pages of the message pane found through the tallies (see tallies.h) instead of
// the plain queries, with the same numbers, rows and order: a folder's or contact's count is a
// sum of kept counts; a page is found by summing the kept per-day counts up to its offset (from
// the nearer end) and reading that day's messages from an index in page order. What a page costs
// depends on the number of days and the messages of one day, not on the size of the archive.
//
// Where the tallies cannot answer exactly (they are missing, or a selection holds delivery times
// that are not time texts), the functions say so and the caller runs the plain queries.
#pragma once

#include "manager/database/pane.h"
#include "manager/database/sqlite_db.h"

#include <memory>
#include <optional>

namespace parvox {

enum class Tallied { Answered, Failed, Plain };

// The selection's count: Answered with count set (0 for nothing), Failed with the error in the
// connection, or Plain.
Tallied TalliedCount(CSqliteDb& db, const PaneSelection& selection, int32_t& count);

// The rows "select * from SMSMsg" gives for the messages at offset .. offset + limit - 1 of the
// selection in delivery-time order (rows of one time by key). Answered with rows set, Failed, or
// Plain.
Tallied TalliedPage(CSqliteDb& db, const PaneSelection& selection, int32_t offset, int32_t limit,
                    std::unique_ptr<CSqliteList>& rows);

}  // namespace parvox
