// The cheap consistency check of what the triggers keep beside the messages (the tallies, the
// search index), and the rebuild of what it finds drifted.
//
// Every writer fires the triggers, except where SQLite itself skips them: the row that an
// INSERT OR REPLACE (or UPDATE OR REPLACE) replaces is deleted without its delete triggers
// unless the writing connection turned recursive_triggers on, and an UPDATE that sets the key
// as "rowid" fires no trigger named on MsgID. Another program that writes so leaves a folder's
// count, a conversation and the search index behind for good. The check compares what costs
// little at a million messages: each folder value's count in the tallies with its messages,
// and the number of entries in the search index with the messages it indexes. A renumbering
// that changes no count slips past it; the full comparison (side_check.h) finds that too.
//
// Engine code: no Qt, never prints. The functions run on the thread that owns the connection.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/transaction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// A folder value (a key with its subfolders, as the Folder column holds it) whose count in the
// tallies is not the number of its messages.
struct FolderDrift {
    std::string folder;  // bytes in the code page
    int64_t tallied = 0;
    int64_t messages = 0;
    friend bool operator==(const FolderDrift&, const FolderDrift&) = default;
};

// The search index's entries against the messages it indexes.
struct IndexDrift {
    int64_t entries = 0;
    int64_t messages = 0;
    friend bool operator==(const IndexDrift&, const IndexDrift&) = default;
};

struct Drift {
    std::vector<FolderDrift> folders;  // by folder value
    std::optional<IndexDrift> index;   // only when the two differ

    bool Tallies() const { return !folders.empty(); }
    bool SearchIndex() const { return index.has_value(); }
    bool Any() const { return Tallies() || SearchIndex(); }
};

// One line per drifted count: "Folder counts: Wastebox 192 in the tallies, 191 messages",
// then "Search index: 192 entries, 191 messages".
std::vector<std::string> DriftLines(const Drift& drift);

// Reads both sides in one read transaction, so that another program's commit between them
// cannot pass for drift. The search index's entries are its own count and the changes waiting
// for it. A part the file does not have yet (no tallies, no index: the preparation builds
// them) is not compared. Nothing when the counts could not be read (the file busy past the
// wait, or damaged): nothing is known then. Changes nothing.
std::optional<Drift> FindDrift(CSqliteDb& db);

// How many entries the search index holds: its own count of them and the changes waiting for
// it. Nothing when it could not be read. An entry put in twice under one key (a row replaced
// past the triggers whose words did not change) counts twice, though a search sees it once.
std::optional<int64_t> SearchIndexEntries(CSqliteDb& db);

// Whether the file can take changes: SQLite opened it for writing and its folder takes the
// journal SQLite writes beside it. A check never writes a file that cannot: it reports.
bool CanWriteDatabase(CSqliteDb& db);

// The label of the progress dialog and bar while the drift is rebuilt.
inline constexpr const char* kRepairingLabel = "Repairing the message database";

// What the front ends say after a rebuild, and when the file cannot be written.
std::string RepairedNotice(const Drift& drift);
std::string UnrepairableNotice(const std::string& path, const Drift& drift);

// Rebuilds the tallies when folder counts drifted and the search index when its count did,
// with their full builds (tallies.h, search_index.h), all in one transaction: the file holds
// the repair whole or not at all. A stepped object for the task runner's worker: each Step runs
// one part and tells progress from 0 to its total over the whole repair.
class DriftRepair {
public:
    DriftRepair(CSqliteDb& db, Drift drift, ProgressFn progress = {});
    DriftRepair(const DriftRepair&) = delete;
    DriftRepair& operator=(const DriftRepair&) = delete;

    // Runs the next part; false once there is none left (all done, or a part failed).
    bool Step();
    // Once Step returned false: nothing when the rebuild committed, else "Error occurred, %s"
    // with the reason, the file as before.
    const std::optional<Outcome>& Failure() const { return failure_; }

private:
    enum class Part { Begin, Tallies, SearchIndex, Commit, Finished };
    ProgressFn Slice(uint64_t before, uint64_t weight) const;

    CSqliteDb& db_;
    Drift drift_;
    ProgressFn progress_;
    Part next_ = Part::Begin;
    std::optional<TransactionScope> scope_;
    std::optional<Outcome> failure_;
};

// Runs every step of a DriftRepair; its Failure.
std::optional<Outcome> RepairDrift(CSqliteDb& db, const Drift& drift,
                                   const ProgressFn& progress = {});

}  // namespace parvox
