// The full-text index of the messages: an SQLite FTS5 table in the database file that holds, for
// every message, the words of its text and of its MMS attachments' names (mms_parts.h), and a
// word for its sender and for each recipient (the key of the person, a name and an address, in
// a small table of everyone). A second index holds
// each person's words once: the name, the address and every digit run of a phone number also as
// its suffixes, so that digits match inside a number. It stores no copy of the texts.
//
// Triggers in the file keep it current, so every writer (the import, the edits and deletions,
// Delete All, an older version of this program, another tool) leaves it right; those on the MMS
// parts table follow a part that gets its message after the message was indexed. A message's entry
// is made from the message and its recipient rows as they stand; before a change the entry to
// take out is recorded with the values it was made from, after it the new one. The triggers
// record these in a small table of changes, which a search applies to the index first
// (ApplySearchChanges), in order, with the people added since.
//
// The entry's key is the month of delivery (SearchMonthSql) above the message key, so the
// newest months' matches come first and a page sorts one or two months' matches, not all; keys
// of one month lie close together, which keeps the index small. A message key takes the low 31
// bits as it is; a message keyed outside 0 .. 2^31 - 1 (another program may write any 64-bit
// key, and every key after it then follows on) gets a slot of its own in a small table, and its
// entry's low 32 bits are 2^31 plus the slot (SearchKeySql, MessageKeyOfSql).
//
// The words are read by the tokenizer of search_tokenizer.h, which decodes the texts from the
// code page the index was made for and folds Latin letters to their plain spelling.
#pragma once

#include "manager/database/progress.h"
#include "manager/database/set_aside.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <functional>
#include <string>

namespace parvox {

inline constexpr int kSearchKeyShift = 32;
inline constexpr int64_t kSearchMsgIdMask = (int64_t{1} << kSearchKeyShift) - 1;
// Message keys below this are an entry's low bits as they are; slots lie above it.
inline constexpr int64_t kSearchDirectKeys = int64_t{1} << 31;

// The index key of the message row `m` (an alias of SMSMsg) as SQL: NULL when it needs a slot
// and has none (such a message is not indexed).
std::string SearchKeySql(const std::string& m);
// The message key of an index key (an SQL expression) as SQL.
std::string MessageKeyOfSql(const std::string& key);
// The number of messages the index leaves out (a key that needs a slot and has none) as SQL: a
// look at the keys beyond the direct ones and their slots, however many messages there are.
std::string UnindexedMessagesSql();
// The words of a person (name and address columns) as the person index holds them.
std::string PersonWordsSql(const std::string& name, const std::string& address);

// The month of a delivery time as SQL over the time's expression: months since the year 0, and
// 0 for no time or one that is no date. The part of an entry's key above kSearchKeyShift.
std::string SearchMonthSql(const std::string& time);

// Whether the index, its tables, views and triggers are in the database, each as this version
// makes it for the code page in force (an index of an earlier layout, or made for another code
// page, is not).
bool HasSearchIndex(CSqliteDb& db);

// Drops whatever of the index the file holds, creates it and fills it from the messages, in one
// transaction (or inside the caller's). Progress counts the build's steps and ticks while the
// fill runs. False on a failure (error text in the connection; nothing changed when the
// transaction was this function's).
bool BuildSearchIndex(CSqliteDb& db, const ProgressFn& progress = {});

// BuildSearchIndex when the index is missing; a failure is ignored (search then says the index
// is missing).
void EnsureSearchIndex(CSqliteDb& db, const ProgressFn& progress = {});

// Runs a writer that only inserts messages and recipient rows of the messages it inserts (the
// import) without the index's per-row triggers: inside the caller's transaction the triggers are
// set aside, adds runs, and when it succeeds the messages with keys above the highest before are
// indexed by a few statements; then the triggers are put back, in the same transaction. adds may
// call the catch-up it is given between messages to index those added so far, as
// AddWithoutRowTriggers allows. On false the caller rolls back. Outside a transaction, without the
// index, or where a trigger of another program acts on the message tables, adds runs with the
// triggers as they are and its catch-up does nothing.
bool AddWithoutSearchTriggers(CSqliteDb& db, const std::function<bool(const CatchUpFn&)>& adds);

// Delete All without the index's per-row triggers, in two halves for its steps (delete_all.h).
// Inside the caller's transaction, with the index: sets the triggers aside and empties the index
// and its people, and says true. Otherwise (or when they could not be set aside) false with
// nothing changed: the triggers then keep the index through the deletions.
bool SetSearchIndexAsideForDeleteAll(CSqliteDb& db);
// After the deletions: whatever messages are left (none, when they all went) are indexed again
// and the triggers put back. False when the index could not be made whole again (the reason in
// the connection's last error): the caller rolls back.
bool PutSearchIndexBackAfterDeleteAll(CSqliteDb& db);

// Whether the triggers recorded changes (or people came or went) that the index has not taken in.
bool SearchChangesWaiting(CSqliteDb& db);

// Applies the changes the triggers recorded to the index, all or none. True when there were
// none or they were applied; false when they could not be (a read-only file). Only writers call
// it (the import, the edits and deletions): a search never writes, it reads the changes still
// waiting beside the index (search_run.h). The connection's error text stays as it was.
bool ApplySearchChanges(CSqliteDb& db);

}  // namespace parvox
