// The full comparison of every side table with a fresh build from the messages, for `parvox
// check`: the tallies, the search index, its person table and its person index. What the cheap
// check (drift.h) cannot see, such as a message renumbered past the triggers, shows here, table
// by table, with the rows that differ. The MMS tables are checked against the messages too
// (mms_check.h): rows left without their message or part, which a repair deletes, and sizes
// and digests that are not their bytes', which no repair can set right.
//
// It runs in one transaction on the connection: the search index's waiting changes are applied,
// the kept tables are read, the tallies and the index are built afresh by their own full builds
// (tallies.h, search_index.h), the two are compared, and the transaction is rolled back, or,
// asked to repair, committed when something differed, so the fresh build stays. A file that
// cannot be written is compared on a scratch copy (scratch_copy.h) and never repaired. The
// write lock is held throughout (at a million messages most of the time goes to the tallies'
// build), so other programs' changes wait meanwhile and fail as busy after their wait.
//
// Engine code: no Qt, never prints. A stepped object for the task runner's worker.
#pragma once

#include "manager/database/index_prints.h"
#include "manager/database/mms_check.h"
#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/scratch_copy.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/transaction.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// How many differing rows of one table are told; the rest are counted.
inline constexpr size_t kShownDifferences = 10;

struct TableDifference {
    std::string label;               // "Folder counts"
    uint64_t differing = 0;          // rows (index entries) that differ
    std::vector<std::string> lines;  // the first kShownDifferences, e.g. "Folder counts:
                                     // Wastebox 192 in the tallies, 191 messages"
    bool repairable = true;          // a repair sets it right
};

struct SideCheckResult {
    std::vector<TableDifference> differences;  // the tables that differ, in the order checked
    size_t tables = 0;                         // how many side tables were compared
    bool onCopy = false;    // the file cannot be written: the comparison ran on a copy
    bool repaired = false;  // the fresh build was committed
    std::optional<Outcome> failure;  // the comparison could not be made: "Error occurred, %s"
};

// Every line to tell: each table's lines, then "LABEL: N more" where more rows differ.
std::vector<std::string> DifferenceLines(const SideCheckResult& result);
// The same for the differences a repair sets right, or for those it cannot.
std::vector<std::string> DifferenceLines(const SideCheckResult& result, bool repairable);

inline constexpr const char* kMmsRowsLabel = "MMS rows";
inline constexpr const char* kMmsPartsLabel = "MMS parts";

// The lines of an MMS integrity count: "MMS rows: 2 parts without their message" and the like
// for the rows a repair deletes, "MMS parts: 1 part whose size is not that of its bytes" for
// the sizes and digests; each kind of row that differs once (and counted once in differing).
std::vector<TableDifference> MmsDifferences(const MmsIntegrity& mms);

// The texts `parvox check` ends with.
inline constexpr const char* kCheckMatchesText =
    "Every side table matches a fresh build from the messages.";
inline constexpr const char* kCheckRepairedText =
    "Repaired: the tallies and the search index were rebuilt from the messages.";
inline constexpr const char* kCheckRepairHintText =
    "Nothing was changed; parvox check --repair rebuilds them from the messages.";
// After kCheckRepairedText, when MMS rows without their message or part were among the
// differences.
inline constexpr const char* kCheckMmsRemovedText =
    "The MMS rows left without their message or part were deleted.";
// After sizes or digests of MMS parts that differ, repaired or not.
inline constexpr const char* kCheckMmsLeftText =
    "MMS parts whose size or digest differs are left as they are: only their bytes could tell "
    "which is right.";
std::string CheckReadOnlyText(const std::string& path);

class SideTableCheck {
public:
    // repair: keep the fresh build when something differed (never on a copy). The connection
    // must not be inside a transaction of the caller's: the check's rollback would end it.
    SideTableCheck(CSqliteDb& db, bool repair, ProgressFn progress = {});
    ~SideTableCheck();
    SideTableCheck(const SideTableCheck&) = delete;
    SideTableCheck& operator=(const SideTableCheck&) = delete;

    // Runs the next part; false once there is none left (all done, or a part failed).
    bool Step();
    // Complete once Step returned false.
    const SideCheckResult& Result() const { return result_; }

private:
    struct Part {
        uint64_t weight;
        std::function<bool()> run;  // false: failed, the reason in the connection
    };
    void Plan();
    // The parts: the transaction (on a copy when the file cannot be written), a kept table's
    // rows put aside, a table and the two indexes compared, the end.
    bool Begin();
    bool CheckMms();
    bool KeepTable(size_t catalogIndex);
    bool CompareTable(size_t catalogIndex);
    void CompareIndexes();
    void Missing(const char* label);
    bool IndexCountUnread();  // false, with the reason in the connection
    void Finish();
    ProgressFn Slice(uint64_t weight) const;
    CSqliteDb& Work() { return copy_ ? copy_->Db() : db_; }

    CSqliteDb& db_;
    bool repair_;
    ProgressFn progress_;
    std::vector<Part> parts_;
    size_t next_ = 0;
    uint64_t done_ = 0, whole_ = 0;
    std::unique_ptr<ScratchCopy> copy_;
    std::optional<TransactionScope> scope_;
    std::vector<bool> keptTables_;  // per catalog table: the file has it
    bool keptIndex_ = false, keptPeople_ = false;
    std::optional<int64_t> keptEntries_, freshEntries_;
    IndexPrints keptIndexPrints_, keptPeoplePrints_, freshIndexPrints_, freshPeoplePrints_;
    SideCheckResult result_;
};

// Runs every step of a SideTableCheck; its result.
SideCheckResult CheckSideTables(CSqliteDb& db, bool repair, const ProgressFn& progress = {});

}  // namespace parvox
