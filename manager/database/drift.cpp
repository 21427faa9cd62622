#include "manager/database/drift.h"

#include "manager/database/changes.h"
#include "manager/database/read_scope.h"
#include "manager/database/search_index.h"
#include "manager/database/set_aside.h"
#include "manager/database/tallies.h"
#include "platform/codepage.h"

#include <sqlite3.h>
#include <unistd.h>

#include <string_view>

namespace parvox {
namespace {

// The totals first: every way past the triggers that changes a count (a row replaced without
// its delete trigger) leaves the tallies' total above the messages', and count(*) alone is
// answered by counting the smallest index's entries, without reading rows (0.05 s at a million
// messages, where counting per folder value takes 0.3 s). Messages without a folder are not
// tallied; the folder order index finds them at once.
constexpr const char* kTalliedTotalSql = "select coalesce(sum(n), 0) from pvx_folder_count";
constexpr const char* kMessagesSql = "select count(*) from SMSMsg";
constexpr const char* kNoFolderSql = "select count(*) from SMSMsg where Folder is null";

// Each folder value whose kept count differs from its messages, once the totals differ. The
// messages are counted from the folder order index (Folder, DTime, MsgID), which holds them in
// folder order: one pass over it, no sort.
constexpr const char* kFolderDriftSql =
    "select Folder, sum(t) as Tallied, sum(m) as Messages from (select Folder, n as t, 0 as m "
    "from pvx_folder_count union all select Folder, 0, count(*) from SMSMsg where Folder is not "
    "null group by Folder) group by Folder having sum(t) <> sum(m) order by Folder";

// FTS5 keeps the number of rows it holds at the front of its averages record (row 1 of its
// data table), as an SQLite varint: reading it costs one row, where counting the entries of a
// contentless index is not possible at all.
constexpr const char* kIndexRowsSql =
    "select hex(substr(block, 1, 9)) as Head from pvx_search_data where id = 1";
// Entries the triggers recorded and no writer of this program has applied yet: in (0) or out
// (1).
constexpr const char* kWaitingSql =
    "select coalesce(sum(case Op when 1 then -1 else 1 end), 0) from pvx_search_queue";
// The messages the index leaves out (search_index.h).
const std::string kUnindexedSql = UnindexedMessagesSql();

// An SQLite varint from its bytes as hex digits: up to eight bytes of 7 bits each, high bit
// set where another follows, and a ninth of 8 bits.
std::optional<int64_t> VarintFromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    uint64_t value = 0;
    for (size_t i = 0; i < hex.size() / 2 && i < 9; ++i) {
        const int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto byte = static_cast<uint64_t>(high * 16 + low);
        if (i == 8) return static_cast<int64_t>((value << 8) | byte);
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) return static_cast<int64_t>(value);
    }
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

// How much of a repair's progress each build takes: at a million messages the index's build
// takes about half again the processor time of the tallies' (13 s and 9 s).
constexpr uint64_t kTalliesWeight = 400;
constexpr uint64_t kIndexWeight = 600;

}  // namespace

std::optional<int64_t> SearchIndexEntries(CSqliteDb& db) {
    const auto rows = SqliteQuery(db, kIndexRowsSql);
    if (!rows) return std::nullopt;
    // An index that never held a row has no averages record yet; one emptied whole (Delete
    // All) has an empty one.
    const std::string head = rows->empty() ? std::string() : GetText(rows->front(), "Head");
    const std::optional<int64_t> stored =
        head.empty() ? std::optional<int64_t>(0) : VarintFromHex(head);
    const auto waiting = HighestKey(db, kWaitingSql);
    if (!stored || !waiting) return std::nullopt;
    return *stored + *waiting;
}

std::vector<std::string> DriftLines(const Drift& drift) {
    std::vector<std::string> lines;
    for (const FolderDrift& f : drift.folders)
        lines.push_back("Folder counts: " + f.folder + " " + std::to_string(f.tallied) +
                        " in the tallies, " + std::to_string(f.messages) +
                        (f.messages == 1 ? " message" : " messages"));
    if (drift.index)
        lines.push_back("Search index: " + std::to_string(drift.index->entries) +
                        (drift.index->entries == 1 ? " entry, " : " entries, ") +
                        std::to_string(drift.index->messages) +
                        (drift.index->messages == 1 ? " message" : " messages"));
    return lines;
}

std::optional<Drift> FindDrift(CSqliteDb& db) {
    if (!db.connection) return std::nullopt;
    ReadScope read(db);
    Drift drift;
    const auto messages = HighestKey(db, kMessagesSql);
    if (!messages) return std::nullopt;
    if (HasTallies(db)) {
        const auto tallied = HighestKey(db, kTalliedTotalSql);
        const auto noFolder = HighestKey(db, kNoFolderSql);
        if (!tallied || !noFolder) return std::nullopt;
        if (*tallied != *messages - *noFolder) {
            const auto rows = SqliteQuery(db, kFolderDriftSql);
            if (!rows) return std::nullopt;
            for (const CSqliteRow& row : *rows)
                drift.folders.push_back(
                    {GetText(row, "Folder"), GetInt(row, "Tallied"), GetInt(row, "Messages")});
        }
    }
    if (HasSearchIndex(db)) {
        const auto entries = SearchIndexEntries(db);
        const auto unindexed = HighestKey(db, kUnindexedSql.c_str());
        if (!entries || !unindexed) return std::nullopt;
        if (*entries != *messages - *unindexed)
            drift.index = IndexDrift{*entries, *messages - *unindexed};
    }
    return drift;
}

bool CanWriteDatabase(CSqliteDb& db) {
    if (!db.connection || sqlite3_db_readonly(db.connection, "main") != 0) return false;
    const char* file = sqlite3_db_filename(db.connection, "main");
    if (!file || !*file) return true;  // a database in memory
    std::string folder = file;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string RepairedNotice(const Drift& drift) {
    return "Rebuilt from the messages what another program's changes left behind (" +
           Joined(DriftLines(drift)) + ").";
}

std::string UnrepairableNotice(const std::string& path, const Drift& drift) {
    return "'" + Utf8ToAnsi(path) + "' disagrees with its messages and cannot be written, so it "
           "was not repaired (" + Joined(DriftLines(drift)) +
           "): counts, conversations and search results may be wrong until a program that can "
           "write the file opens it.";
}

DriftRepair::DriftRepair(CSqliteDb& db, Drift drift, ProgressFn progress)
    : db_(db), drift_(std::move(drift)), progress_(std::move(progress)) {}

ProgressFn DriftRepair::Slice(uint64_t before, uint64_t weight) const {
    if (!progress_) return {};
    const uint64_t whole = (drift_.Tallies() ? kTalliesWeight : 0) +
                           (drift_.SearchIndex() ? kIndexWeight : 0);
    return [this, before, weight, whole](uint64_t done, uint64_t total) {
        progress_(before + (total ? done * weight / total : weight), whole);
    };
}

bool DriftRepair::Step() {
    auto fail = [this] {
        failure_ = ErrorOccurred(db_);  // before the rollback can change the error text
        scope_.reset();
        next_ = Part::Finished;
        return false;
    };
    const uint64_t tallies = drift_.Tallies() ? kTalliesWeight : 0;
    switch (next_) {
        case Part::Begin:
            scope_.emplace(db_);
            if (!scope_->Began()) return fail();
            next_ = Part::Tallies;
            return true;
        case Part::Tallies:
            if (drift_.Tallies() && !BuildTallies(db_, Slice(0, kTalliesWeight))) return fail();
            next_ = Part::SearchIndex;
            return true;
        case Part::SearchIndex:
            if (drift_.SearchIndex() && !BuildSearchIndex(db_, Slice(tallies, kIndexWeight)))
                return fail();
            next_ = Part::Commit;
            return true;
        case Part::Commit:
            if (!scope_->Commit()) return fail();
            scope_.reset();
            next_ = Part::Finished;
            return false;
        case Part::Finished:
            return false;
    }
    return false;
}

std::optional<Outcome> RepairDrift(CSqliteDb& db, const Drift& drift, const ProgressFn& progress) {
    DriftRepair repair(db, drift, progress);
    while (repair.Step()) {
    }
    return repair.Failure();
}

}  // namespace parvox
