// Delete All Messages: every message goes with its recipients and MMS parts, and the tallies and
// the search index are emptied with them, in one transaction, so that a failure, or the program
// killed at any moment, leaves the file as it was (SQLite's journal takes back what a killed run
// wrote). A stepped object for the task runner's worker, so the window stays responsive and both
// front ends show how far it got.
//
// Its parts: the transaction and the counts; the search index, the MMS tables and the tallies
// emptied with their triggers set aside (tallies.h, search_index.h, mms_schema.h: a trigger run
// per row would take minutes at a million messages); each index of the two message tables
// dropped; the recipients, then the messages, deleted kDeleteAllRun keys at a time (without the
// indexes a run is a short walk along the table, so no step holds the bar still for long);
// the indexes, tallies, index and triggers put back; the commit. The AUTOINCREMENT counters are
// kept: messages imported later get keys above the highest ever used.
//
// Engine code: no Qt, never prints. The connection is the object's from the first Step to the
// last; it must not be inside a transaction of the caller's.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/transaction.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// The label of the progress dialog and bar.
inline constexpr const char* kDeletingAllLabel = "Deleting all messages";

// Rows of a table deleted in one step.
inline constexpr int64_t kDeleteAllRun = 10000;

class DeleteAllRun {
public:
    // `run`: the rows of a table deleted in one step (tests take a few).
    explicit DeleteAllRun(CSqliteDb& db, ProgressFn progress = {}, int64_t run = kDeleteAllRun);
    DeleteAllRun(const DeleteAllRun&) = delete;
    DeleteAllRun& operator=(const DeleteAllRun&) = delete;

    // Runs the next part; false once there is none left (all done, or a part failed). Progress
    // is told after each part, from 0 to a total fixed at the first part: rough shares of the
    // pages each part frees, measured in message rows.
    bool Step();
    // Once Step returned false: nothing when the deletion committed, else the one
    // "Error occurred, %s" with the reason, the file as before.
    const std::optional<Outcome>& Failure() const { return failure_; }
    // The messages deleted, once committed.
    uint64_t Deleted() const { return deleted_; }

private:
    struct Part {
        uint64_t weight;
        std::function<bool()> run;  // false: failed, the reason in the connection
    };
    struct Index {
        std::string name, sql;
        bool ofMessages;  // else of the recipients
    };
    bool Begin();
    void Plan(uint64_t messages, uint64_t recipients, uint64_t mmsChunks);
    // One run of a table's lowest keys; the last run (`rest`) takes whatever is left.
    bool DeleteRun(const char* table, bool rest, uint64_t* counted);
    bool Finish();

    CSqliteDb& db_;
    ProgressFn progress_;
    int64_t run_;
    std::vector<Part> parts_;
    size_t next_ = 0;
    uint64_t done_ = 0, whole_ = 0;
    std::optional<TransactionScope> scope_;
    std::vector<Index> indexes_;  // of the message tables, dropped until the deletions end
    bool talliesAside_ = false, searchAside_ = false, mmsAside_ = false;
    uint64_t deleted_ = 0, deleting_ = 0;
    std::optional<Outcome> failure_;
};

// Runs every step of a DeleteAllRun. No messages on success, else the one failure. With
// `deleted` given, a success sets it to the number of messages deleted.
Outcomes DeleteAllMessages(CSqliteDb& db, uint64_t* deleted = nullptr,
                           const ProgressFn& progress = {});

}  // namespace parvox
