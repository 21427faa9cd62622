// Import of a transfer file (*.pvx from the PC, *.bak from the phone: one format) into the
// database, skipping messages that are already stored. All records go in inside one transaction;
// the first failing record undoes the whole file.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "transfer/record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvox {

// The statements of the import, as it runs them.
inline constexpr const char* kInsertMessageSql =
    "insert into SMSMsg(SendAddress, Sender, Subject, MsgClass, Folder, MTime, DTime, MsgFlag, "
    "LWMTime, HWMTime, LWDTime, HWDTime, msgsize) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* kInsertRecipientSql =
    "insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values(?, ?, ?, ?)";
inline constexpr const char* kNewKeySql =
    "select MsgID from SMSMsg order by MsgID desc limit 0, 1";
// A stored NULL matches an incoming value that would be stored as NULL, hence "is".
inline constexpr const char* kDuplicateKeySql =
    "SendAddress is ? and Sender is ? and Subject is ? and MsgClass is ? and Folder is ? and "
    "LWDTime is ? and HWDTime is ? and MsgFlag is ?";
inline const std::string kDuplicateSql =
    std::string("select MsgID from SMSMsg where ") + kDuplicateKeySql + " limit 1";

// Looks for a stored message that is the one being imported, given the values of
// kDuplicateKeySql's parameters: as SqliteQueryInt with kDuplicateSql, 0 found (its MsgID in
// found), 1 none, -1 failure (with the connection's last error set).
using FindStoredMessage = std::function<int(const CSqliteParams& key, int32_t& found)>;

// Outcome of one record: empty text when it went in or was already stored. Already stored means
// a stored message with the same key, or the one findStored finds when given.
Outcome ImportRecord(CSqliteDb& db, int number, CSmsRec& rec, CSmsRecRecipients& recipients,
                     const FindStoredMessage& findStored = {});

// How many records go in between two catch-ups of the tallies and the search index: few enough
// that the rows added since the last are still in the import's page cache (100,000 messages
// take about 60 MB), so that a million take about ten times as long as 100,000, not read back
// and sorted all at once at the end.
inline constexpr uint64_t kImportCatchUpEvery = 50000;

// Runs body inside one transaction, as every import does: nothing when it committed; else the
// failure (body's own, the busy database before the start, or the failed commit), with the
// transaction undone. An exception from body undoes it too and passes on. `expected`, when
// known, is how many records body stores at most: more than the database holds, and the indexes
// body does not read are built after its rows are in (bulk_indexes.h); with duplicatesInMemory,
// body tests for duplicates with AddedKeys where that can be done.
// body calls the RecordDone it is given after each record it has stored or found stored: every
// `catchUpEvery` records that brings the tallies and the search index up to date with the
// messages added so far, and gives the failure to return when that failed.
using RecordDone = std::function<std::optional<Outcome>()>;
std::optional<Outcome> ImportInTransaction(
    CSqliteDb& db, const std::function<std::optional<Outcome>(const RecordDone&)>& body,
    uint64_t expected = 0, bool duplicatesInMemory = false,
    uint64_t catchUpEvery = kImportCatchUpEvery);

// What an import that succeeded did with the file's messages.
struct ImportTally {
    uint64_t added = 0;
    uint64_t stored = 0;  // already in the database, so left out
    // Of the added messages: pieces of their recipient lines that held something and did not
    // parse, left out, and sender lines that held something and did not parse, stored as no
    // sender; each with the first record that had one (numbered from 1).
    uint64_t unreadRecipients = 0;
    uint32_t firstUnreadRecipients = 0;
    uint64_t unreadSenders = 0;
    uint32_t firstUnreadSender = 0;
};

// What an import left out of the added messages because it did not parse, for the summary:
// " N recipient entries did not parse and were left out (the first in No.R)." and
// " N sender lines did not parse; ...", each with its leading space; empty when nothing was.
std::string UnreadPiecesNote(const ImportTally& tally);

// Imports the file: "Import Succeeded." followed by UnreadPiecesNote (not an error), or the
// failure's message (an error):
// "File Validation Failed.", "No.%d %s, %s", or the file error's text. With `tally` given, a
// success fills it in; after a failure nothing of the file is stored and it stays as it was.
Outcome ImportTransferFile(CSqliteDb& db, const std::string& path,
                           const ProgressFn& progress = {}, ImportTally* tally = nullptr,
                           uint64_t catchUpEvery = kImportCatchUpEvery);

}  // namespace parvox
