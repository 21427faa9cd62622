// Counts and orderings that triggers keep current, so that the tree and the pages never read the
// whole message table: the messages of each folder value, a folder's messages per delivery day,
// the senders of sent messages, the address that each name belongs to (as NameTable chooses it),
// and the links from an address to the conversation messages it takes part in, per delivery day.
//
// The triggers live in the database file, so every writer keeps the tables right: the import,
// the edits and deletions, Delete All, and an older version of this program or another tool that
// knows nothing of them. A database without them (made by an older version, or by the phone
// program's template) gets them when it opens, built from its messages.
#pragma once

#include "manager/database/progress.h"
#include "manager/database/set_aside.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <functional>
#include <string>

namespace parvox {

// Orders rows the way "order by DTime, MsgID" does, a day at a time: rows without a delivery
// time in groups of 256 keys (negative numbers, first), then one group per first ten bytes of a
// time text shaped "....-..-" (a byte prefix sorts as the texts do, and with those dashes it can
// never read as a number where it is compared with the column). Any other kind of time (a
// number, a blob, another text) gets the odd group 0: where one is present, the pages are read
// by the plain queries instead.
std::string DayGroupSql(const std::string& alias);
// The group value of a row without a delivery time is this plus its key shifted right by 8.
inline constexpr int64_t kUntimedGroupBase = -4611686018427387904LL;  // -(2^62)

// The month group of a day group `day` (an SQL expression), in the same order: an untimed
// group's number shifted right by 4 (16 groups of 256 keys), a time text's first seven bytes
// ("YYYY-MM"), 0 for the odd group 0. So a month's day groups are the integers from
// month << 4 to (month << 4) + 15, or the texts that begin with its seven bytes.
inline constexpr int kMonthShift = 4;
std::string MonthGroupSql(const std::string& day);
// The same straight from a row (alias) of SMSMsg or pvx_link: MonthGroupSql(DayGroupSql(alias))
// with half the work per row.
std::string MonthOfRowSql(const std::string& alias);

// Whether every table, index and trigger of the current design is in the database.
bool HasTallies(CSqliteDb& db);

// Drops whatever tallies the file holds, creates them and fills them from the messages, in one
// transaction (or inside the caller's). Progress counts the build's steps. False on a failure
// (error text in the connection; nothing changed when the transaction was this function's).
bool BuildTallies(CSqliteDb& db, const ProgressFn& progress = {});

// BuildTallies when they are missing; failures are ignored like those of the indexes (the pages
// and the tree then use the plain queries).
void EnsureTallies(CSqliteDb& db, const ProgressFn& progress = {});

// Delete All without a trigger run per row (at a million messages that is minutes), in two
// halves for its steps (delete_all.h). Inside the caller's transaction, with tallies: sets the
// triggers aside and empties the tallies, and says true. Otherwise (outside a transaction,
// without tallies, or when they could not be set aside) false with nothing changed: the
// deletions then run with the triggers, which keep the tallies right, only slower.
bool SetTalliesAsideForDeleteAll(CSqliteDb& db);
// Once every message went: the triggers back. False on a failure (the reason in last error):
// the caller rolls back, so the file is never left without them.
bool PutTalliesBackAfterDeleteAll(CSqliteDb& db);

// Runs a writer that only inserts messages, and recipient rows of the messages it inserts (the
// import), without a trigger run per row: inside the caller's transaction the triggers are set
// aside, adds runs, and when it succeeds the tallies are brought up to date for the rows it added
// (their keys are above the highest ones before: both keys only grow) by a few statements over
// those rows; then the triggers are put back, all in the same transaction, so that no other
// connection ever sees the file without them. adds may also call the catch-up it is given between
// messages (never between a message and its recipient rows), as often as it likes: each call
// covers the rows added since the last. True when adds and the last catch-up succeeded. On false
// the caller rolls the transaction back (a rollback among adds' statements already brought back
// the triggers and the tallies). Outside a transaction, without tallies, or where another trigger
// acts on the message tables, adds runs with the triggers as they are and its catch-up does
// nothing.
bool AddWithoutRowTriggers(CSqliteDb& db, const std::function<bool(const CatchUpFn&)>& adds);

}  // namespace parvox
