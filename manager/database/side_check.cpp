/*
 * Compares the tables and search indexes kept beside the messages with ones built anew from the
 * messages, and checks the rows of the MMS tables. The work is a list of parts, one run by each
 * Step: what is kept is copied aside or read as prints, the side tables are rebuilt in place, and
 * the two sides are compared into result_. Begin comes first, since it picks the database the
 * later parts reach through Work() and opens the transaction they run in. A repair is the commit
 * of that rebuild; a plain check or a failure rolls it back.
 */
#include "manager/database/side_check.h"

#include "manager/database/changes.h"
#include "manager/database/drift.h"
#include "manager/database/search_index.h"
#include "manager/database/tallies.h"
#include "platform/codepage.h"

#include <algorithm>

namespace parvox {
namespace {

constexpr const char* kTallies = "the tallies";
constexpr const char* kIndex = "the index";

// A side table with rows of its own (not a full-text index), and how a line tells one of them.
struct SideTable {
    const char* table;
    const char* label;
    const char* columns;  // compared: every column but a key the table hands out itself
    std::string key;      // SQL over the columns naming the row
    std::string value;    // SQL over the columns telling what the row holds
    // Tells in a line where the kept value stood: kTallies or kIndex.
    const char* keptIn;
    // For a count, what a fresh count counts, for one and for more; nullptr for other rows.
    const char* one;
    const char* counted;
};

// A day or month group (tallies.h) as text: a time text's own bytes, or which keys a group of
// messages without a time holds.
std::string GroupTextSql(const std::string& column, int64_t base, int shift) {
    // The first message key of the group: its distance above the base, shifted left. With a shift
    // of 8, the group base + 3 gives 3 << 8 = 768, told as "keys 768 to 1023" (768 + 255).
    const std::string first = "((" + column + " - (" + std::to_string(base) + ")) << " +
                              std::to_string(shift) + ")";
    // The order of the branches matters: integers below zero are taken first as untimed groups, so
    // the second branch gets only the integers from zero up, and what is not an integer is told as
    // it stands.
    return "(CASE WHEN typeof(" + column + ") = 'integer' AND " + column +
           " < 0 THEN 'without a time, keys ' || " + first + " || ' to ' || (" + first + " + " +
           std::to_string((int64_t{1} << shift) - 1) + ") WHEN typeof(" + column +
           ") = 'integer' THEN 'at times of other kinds' ELSE " + column + " END)";
}

// Built once, at the first call. The order is part of the contract: keptTables_ and the planned
// parts refer to a table by its place in this list.
const std::vector<SideTable>& Catalog() {
    static const std::vector<SideTable> tables = [] {
        constexpr int kDayShift = 8;  // a group of messages without a time: 256 keys
        const std::string day = GroupTextSql("Day", kUntimedGroupBase, kDayShift);
        // A month group spans 2^kMonthShift day groups, so its base is the day base shifted down
        // by kMonthShift and its key range is wider by the same shift.
        const std::string month = GroupTextSql("Month", kUntimedGroupBase >> kMonthShift,
                                               kDayShift + kMonthShift);
        return std::vector<SideTable>{
            {"pvx_folder_count", "Folder counts", "Folder, n", "Folder", "n", kTallies,
             "message", "messages"},
            {"pvx_folder_month", "Folder counts by month", "Folder, Month, n",
             "Folder || ' ' || " + month, "n", kTallies, "message", "messages"},
            {"pvx_folder_day", "Folder counts by day", "Folder, Day, n",
             "Folder || ' ' || " + day, "n", kTallies, "message", "messages"},
            {"pvx_sent_sender", "Own numbers", "Address, n", "Address", "n", kTallies,
             "sent message", "sent messages"},
            {"pvx_name", "Contact names", "Side, NameNull, NameKey, Address, FirstID",
             "CASE Side WHEN 1 THEN 'sender' ELSE 'recipient' END || ' name ' || CASE WHEN "
             "NameNull THEN '(none)' ELSE '''' || NameKey || '''' END",
             "coalesce(Address, 'no address') || ' from row ' || FirstID", kTallies, nullptr,
             nullptr},
            {"pvx_link", "Conversations", "MsgID, Addr, DTime, SRefs, RRefs",
             "'message ' || MsgID || ' with ' || Addr",
             "'sender ' || SRefs || ', recipient rows ' || RRefs || ', time ' || "
             "coalesce(DTime, 'none')",
             kTallies, nullptr, nullptr},
            {"pvx_link_month", "Conversation counts by month", "Addr, Month, n",
             "Addr || ' ' || " + month, "n", kTallies, "message", "messages"},
            {"pvx_link_day", "Conversation counts by day", "Addr, Day, n", "Addr || ' ' || " + day,
             "n", kTallies, "message", "messages"},
            // The person's key is handed out anew by every build: compared by name and address.
            {"pvx_search_person", "Search people", "Name, Address, Refs",
             "CASE WHEN Name = '' THEN '' ELSE Name || ' ' END || '<' || Address || '>'", "Refs",
             kIndex, "row naming them", "rows naming them"},
        };
    }();
    return tables;
}

constexpr const char* kMessageIndexLabel = "Search index";
constexpr const char* kPeopleIndexLabel = "Person index";

// How much of the progress each part takes: its processor time at a million messages, in
// tenths of a second (a part of a few milliseconds counts 1).
constexpr uint64_t kSmallWeight = 1;
constexpr uint64_t kIndexReadWeight = 100;
constexpr uint64_t kTalliesBuildWeight = 90;
constexpr uint64_t kIndexBuildWeight = 130;
// The MMS tables' rows (a second at 100,000 parts).
constexpr uint64_t kMmsCheckWeight = 10;
// The links are the one large table: as many rows as conversation messages and more.
bool IsLinks(const SideTable& t) { return std::string_view(t.table) == "pvx_link"; }
uint64_t KeepWeight(const SideTable& t) { return IsLinks(t) ? 4 : kSmallWeight; }
uint64_t CompareWeight(const SideTable& t) { return IsLinks(t) ? 30 : kSmallWeight; }

// The copy goes to the temp schema, so it survives the rebuild of the table of the same name in
// main and adds nothing to the database file.
std::string KeptCopy(const SideTable& t) { return std::string("temp.pvx_check_") + t.table; }

// The rows in one build and not the other: each row's name and value as text, 0 for the kept
// side and 1 for the fresh, in order of the name.
std::string DifferenceSql(const SideTable& t) {
    // Both sides select the same columns in the same order, as EXCEPT compares them by position.
    // EXCEPT also treats two NULLs as equal, so a link without a time on both sides is no
    // difference.
    const std::string kept = "SELECT " + std::string(t.columns) + " FROM " + KeptCopy(t);
    const std::string fresh = "SELECT " + std::string(t.columns) + " FROM main." + t.table;
    auto side = [&](const std::string& a, const std::string& b, int which) {
        return "SELECT CAST((" + t.key + ") AS TEXT) AS k, CAST((" + t.value + ") AS TEXT) AS v, " +
               std::to_string(which) + " AS s FROM (" + a + " EXCEPT " + b + ")";
    };
    // Sorting by name and then side puts the kept and the fresh row of one name next to each
    // other, which CompareTable relies on to join them into one line. The names sort as text:
    // folder 10 comes before folder 9.
    return "SELECT k, v, s FROM (" + side(kept, fresh, 0) + " UNION ALL " +
           side(fresh, kept, 1) + ") ORDER BY k, s";
}

std::string Line(const SideTable& t, const std::string& key,
                 const std::optional<std::string>& kept, const std::optional<std::string>& fresh) {
    // A count missing on one side is told as 0, other rows as "none". Folder 5 with 12 kept and 1
    // fresh reads "Folder counts: 5 12 in the tallies, 1 message".
    if (t.counted)
        return std::string(t.label) + ": " + key + " " + kept.value_or("0") + " in " + t.keptIn +
               ", " + fresh.value_or("0") + " " + (fresh == "1" ? t.one : t.counted);
    return std::string(t.label) + ": " + key + ": " + kept.value_or("none") + " in " + t.keptIn +
           ", " + fresh.value_or("none") + " from the messages";
}

bool HasTable(CSqliteDb& db, const char* name) {
    // Asks main's own schema table, so the copies in temp are never taken for kept tables.
    int32_t n = 0;
    return SqliteQueryInt(db, "select count(*) from main.sqlite_master where name = ?", n,
                          {CSqliteParam::Text(name)}) == 0 &&
           n > 0;
}

// The entries whose prints differ, told by name, in the order `before` gives.
TableDifference ComparePrints(const char* label, const IndexPrints& kept,
                              const IndexPrints& fresh,
                              const std::function<std::string(int64_t)>& name,
                              const std::function<bool(int64_t, int64_t)>& before) {
    // Two passes give each key once: the first takes kept keys that are absent or different in the
    // fresh prints, the second only fresh keys the kept side lacks. Kept {1:a, 2:b} against fresh
    // {2:c, 3:d} gives 1 (not from the messages), 2 (other words) and 3 (not in the index).
    std::vector<int64_t> keys;
    for (const auto& [key, print] : kept.entries) {
        const auto it = fresh.entries.find(key);
        if (it == fresh.entries.end() || it->second != print) keys.push_back(key);
    }
    for (const auto& [key, print] : fresh.entries)
        if (!kept.entries.count(key)) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), before);
    // The number of differences is the full one, even though only the first kShownDifferences get
    // a line; DifferenceLines tells the rest as "more".
    TableDifference diff{label, keys.size(), {}};
    for (size_t i = 0; i < keys.size() && i < kShownDifferences; ++i) {
        const bool inKept = kept.entries.count(keys[i]) > 0;
        const bool inFresh = fresh.entries.count(keys[i]) > 0;
        diff.lines.push_back(std::string(label) + ": " + name(keys[i]) + ": " +
                             (inKept && inFresh ? "other words in the index than from the messages"
                              : inKept          ? "in the index, not from the messages"
                                                : "not in the index"));
    }
    return diff;
}

}  // namespace

// What a repair can mend comes first, then what it can only report.
std::vector<std::string> DifferenceLines(const SideCheckResult& result) {
    std::vector<std::string> lines = DifferenceLines(result, true);
    for (std::string& line : DifferenceLines(result, false)) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> DifferenceLines(const SideCheckResult& result, bool repairable) {
    std::vector<std::string> lines;
    for (const TableDifference& d : result.differences) {
        if (d.repairable != repairable) continue;
        lines.insert(lines.end(), d.lines.begin(), d.lines.end());
        // With 12 rows differing and 5 lines kept, the last line says "7 more".
        if (d.differing > d.lines.size())
            lines.push_back(d.label + ": " + std::to_string(d.differing - d.lines.size()) +
                            " more");
    }
    return lines;
}

std::vector<TableDifference> MmsDifferences(const MmsIntegrity& mms) {
    struct Kind {
        uint64_t n;
        const char *one, *many;
    };
    const Kind orphans[] = {
        {mms.orphanHeaders, "header row without its message", "header rows without their message"},
        {mms.orphanAddresses, "address row without its message",
         "address rows without their message"},
        {mms.orphanParts, "part without its message", "parts without their message"},
        {mms.orphanChunks, "chunk without its part", "chunks without their part"},
    };
    // These rows are at odds with their own bytes or parts, and a rebuild from the messages does
    // not change them, so they are added as not repairable.
    const Kind wrong[] = {
        {mms.wrongSizes, "part whose size is not that of its bytes",
         "parts whose size is not that of their bytes"},
        {mms.wrongPartDigests, "part whose digest is not that of its bytes",
         "parts whose digest is not that of their bytes"},
        {mms.wrongDigests, "message whose parts digest is not that of its parts",
         "messages whose parts digest is not that of their parts"},
    };
    std::vector<TableDifference> out;
    auto add = [&](const char* label, const auto& kinds, bool repairable) {
        TableDifference d{label, 0, {}, repairable};
        // Each kind of row is one line, however many rows it counts.
        for (const Kind& k : kinds) {
            if (k.n == 0) continue;
            // Counts kinds, not rows, so that it equals the number of lines and DifferenceLines
            // adds no "more" line.
            ++d.differing;
            d.lines.push_back(std::string(label) + ": " + std::to_string(k.n) + " " +
                              (k.n == 1 ? k.one : k.many));
        }
        if (d.differing) out.push_back(std::move(d));
    };
    add(kMmsRowsLabel, orphans, true);
    add(kMmsPartsLabel, wrong, false);
    return out;
}

std::string CheckReadOnlyText(const std::string& path) {
    return "'" + Utf8ToAnsi(path) + "' cannot be written: nothing was repaired.";
}

// The total weight can be summed only after Plan has filled parts_. The planned parts hold this
// object's address, so it has to stay in place while they run.
SideTableCheck::SideTableCheck(CSqliteDb& db, bool repair, ProgressFn progress)
    : db_(db), repair_(repair), progress_(std::move(progress)) {
    Plan();
    for (const Part& p : parts_) whole_ += p.weight;
}

SideTableCheck::~SideTableCheck() = default;

// Gives a long part a progress function of its own, scaled to that part's share of the whole;
// empty when nobody listens. It reads done_ when called, so it has to be used while its part is
// running.
ProgressFn SideTableCheck::Slice(uint64_t weight) const {
    if (!progress_) return {};
    return [this, weight](uint64_t done, uint64_t total) {
        // At weight 90, 500 of 1000 adds 45 to what earlier parts did. A total of 0 counts as the
        // whole part and avoids a division by zero.
        progress_(done_ + (total ? done * weight / total : weight), whole_);
    };
}

// The order carries the comparison: everything kept must be copied or read before the two builds
// replace it, and the fresh side can be read only after them. A new part that reads kept data
// belongs before BuildTallies.
void SideTableCheck::Plan() {
    const size_t tables = Catalog().size();
    parts_.push_back({kSmallWeight, [this] { return Begin(); }});
    parts_.push_back({kMmsCheckWeight, [this] { return CheckMms(); }});
    for (size_t i = 0; i < tables; ++i)
        parts_.push_back({KeepWeight(Catalog()[i]), [this, i] { return KeepTable(i); }});
    // keptIndex_ is still unset while planning; the part looks at it when it runs, after Begin. An
    // index that is not there is no failure: the part succeeds without reading, and CompareIndexes
    // reports it missing.
    parts_.push_back({kIndexReadWeight, [this] {
        return !keptIndex_ || ReadMessageIndexPrints(Work(), keptIndexPrints_);
    }});
    parts_.push_back({kSmallWeight, [this] {
        return !keptPeople_ || ReadPeopleIndexPrints(Work(), keptPeoplePrints_);
    }});
    parts_.push_back({kTalliesBuildWeight,
                      [this] { return BuildTallies(Work(), Slice(kTalliesBuildWeight)); }});
    parts_.push_back({kIndexBuildWeight,
                      [this] { return BuildSearchIndex(Work(), Slice(kIndexBuildWeight)); }});
    // The fresh count is taken along with the prints, since CompareIndexes dereferences both
    // counts whenever there was a kept index.
    parts_.push_back({kIndexReadWeight, [this] {
        if (!(freshEntries_ = SearchIndexEntries(Work()))) return IndexCountUnread();
        return ReadMessageIndexPrints(Work(), freshIndexPrints_);
    }});
    parts_.push_back({kSmallWeight,
                      [this] { return ReadPeopleIndexPrints(Work(), freshPeoplePrints_); }});
    for (size_t i = 0; i < tables; ++i)
        parts_.push_back({CompareWeight(Catalog()[i]), [this, i] { return CompareTable(i); }});
    parts_.push_back({kSmallWeight, [this] {
        CompareIndexes();
        return true;
    }});
}

bool SideTableCheck::Begin() {
    // The check rebuilds tables, so a database that cannot be written is checked on a scratch
    // copy. onCopy then rules out both the removal of orphans and the commit, as neither would
    // reach the real database.
    if (!CanWriteDatabase(db_)) {
        std::string error;
        copy_ = ScratchCopy::Make(db_, error);
        if (!copy_) {
            result_.failure = Outcome{"Error occurred, " + error, true};
            return false;
        }
        result_.onCopy = true;
    }
    // Opened only after the copy is made, because Work() has to give the database that all later
    // parts use.
    scope_.emplace(Work());
    if (!scope_->Began()) return false;
    // What the triggers recorded for the index is part of what it holds.
    if (HasTable(Work(), "pvx_search_queue") && !ApplySearchChanges(Work())) {
        Work().lastError = "the search index's waiting changes could not be applied";
        return false;
    }
    // Noted before any build, which would create the missing tables and hide that they were
    // missing.
    for (const SideTable& t : Catalog()) keptTables_.push_back(HasTable(Work(), t.table));
    keptIndex_ = HasTable(Work(), "pvx_search");
    keptPeople_ = HasTable(Work(), "pvx_search_people");
    if (keptIndex_ && !(keptEntries_ = SearchIndexEntries(Work()))) return IndexCountUnread();
    // The two beyond the catalog are the message index and the person index.
    result_.tables = Catalog().size() + 2;
    return true;
}

bool SideTableCheck::CheckMms() {
    // No result means the check itself failed and ends the run; rows found wrong are differences,
    // and the run goes on.
    const std::optional<MmsIntegrity> mms = CheckMmsIntegrity(Work());
    if (!mms) return false;
    for (TableDifference& d : MmsDifferences(*mms)) result_.differences.push_back(std::move(d));
    // The orphans go at once, in the transaction a repair commits; a comparison that is not
    // kept leaves them.
    const bool orphans = mms->orphanHeaders + mms->orphanAddresses + mms->orphanParts +
                             mms->orphanChunks > 0;
    // Succeeds at once unless this is a repair on the real database with orphans to remove; only
    // then does the outcome depend on the removal.
    return !(repair_ && !result_.onCopy && orphans) || RemoveMmsOrphans(Work());
}

// Always returns false, so that a part can set the error text and fail in one statement.
bool SideTableCheck::IndexCountUnread() {
    Work().lastError = "the search index's count of its entries could not be read";
    return false;
}

// Copies just the compared columns, which leaves out keys the table hands out itself. A table that
// was not there is skipped here and reported by CompareTable.
bool SideTableCheck::KeepTable(size_t i) {
    const SideTable& t = Catalog()[i];
    return !keptTables_[i] || SqliteExec(Work(), "CREATE TABLE " + KeptCopy(t) + " AS SELECT " +
                                                     t.columns + " FROM main." + t.table);
}

// A missing table counts as one difference, however many rows the build gives it.
void SideTableCheck::Missing(const char* label) {
    result_.differences.push_back({label, 1, {std::string(label) + ": missing"}});
}

bool SideTableCheck::CompareTable(size_t i) {
    const SideTable& t = Catalog()[i];
    if (!keptTables_[i]) {
        Missing(t.label);
        return true;
    }
    // The rows come ordered by name, the kept one before the fresh one.
    TableDifference diff{t.label, 0, {}};
    std::string key;
    std::optional<std::string> kept, fresh;
    bool open = false;
    // Closes the row gathered so far. It counts every difference but keeps lines only up to
    // kShownDifferences; before the first row, open is false and nothing is counted.
    auto tell = [&] {
        if (open && ++diff.differing <= kShownDifferences)
            diff.lines.push_back(Line(t, key, kept, fresh));
    };
    const int read = SqliteForEachRow(Work(), DifferenceSql(t), {}, [&](const CSqliteRow& row) {
        std::string k = GetText(row, "k");
        // A new name ends the previous row. The same name again is its other side and only fills
        // in the second value: kept 12 and then fresh 13 for one folder become a single line.
        if (!open || k != key) {
            tell();
            key = std::move(k);
            kept.reset();
            fresh.reset();
            open = true;
        }
        (GetInt(row, "s") == 0 ? kept : fresh) = GetText(row, "v");
        return true;
    });
    // The last name has no successor to close it, so it is told here.
    tell();
    if (!read) return false;
    if (diff.differing) result_.differences.push_back(std::move(diff));
    return true;
}

// Reads only what earlier parts gathered, so it cannot fail, and its part always returns true.
void SideTableCheck::CompareIndexes() {
    if (!keptIndex_) {
        Missing(kMessageIndexLabel);
    } else {
        TableDifference d = ComparePrints(
            kMessageIndexLabel, keptIndexPrints_, freshIndexPrints_,
            [](int64_t key) { return "message " + std::to_string(key); },
            [](int64_t a, int64_t b) { return a < b; });
        // An entry put in twice under its own key reads as once, but counts twice.
        if (*keptEntries_ != *freshEntries_) {
            // The count line goes to the front, so that it is shown even when the list is full;
            // the last line then gives way to keep the limit, and is still counted under "more".
            ++d.differing;
            d.lines.insert(d.lines.begin(),
                           std::string(kMessageIndexLabel) + ": " + std::to_string(*keptEntries_) +
                               (*keptEntries_ == 1 ? " entry" : " entries") + " in the index, " +
                               std::to_string(*freshEntries_) + " from the messages");
            if (d.lines.size() > kShownDifferences) d.lines.pop_back();
        }
        if (d.differing) result_.differences.push_back(std::move(d));
    }
    if (!keptPeople_) {
        Missing(kPeopleIndexLabel);
    } else {
        // A person's key may stand on one side only. The kept name is preferred; at() on the fresh
        // side relies on ComparePrints asking only for keys that one of the two sides holds.
        auto name = [this](int64_t key) {
            const auto it = keptPeoplePrints_.names.find(key);
            return it != keptPeoplePrints_.names.end() ? it->second
                                                       : freshPeoplePrints_.names.at(key);
        };
        TableDifference d =
            ComparePrints(kPeopleIndexLabel, keptPeoplePrints_, freshPeoplePrints_, name,
                          [&](int64_t a, int64_t b) { return name(a) < name(b); });
        if (d.differing) result_.differences.push_back(std::move(d));
    }
}

bool SideTableCheck::Step() {
    if (next_ >= parts_.size()) return false;
    if (!parts_[next_].run()) {
        // Begin sets its own failure when no scratch copy could be made, and that one is kept. The
        // error is read before the rollback, while it still belongs to the failed part.
        if (!result_.failure) result_.failure = ErrorOccurred(Work());
        scope_.reset();  // rolls everything back
        next_ = parts_.size();
        return false;
    }
    done_ += parts_[next_].weight;
    if (progress_) progress_(done_, whole_);
    if (++next_ < parts_.size()) return true;
    Finish();
    return false;
}

void SideTableCheck::Finish() {
    // The copies are dropped before the commit, or a repair would leave them in the connection's
    // temp schema.
    for (const SideTable& t : Catalog()) SqliteExec(Work(), "DROP TABLE IF EXISTS " + KeptCopy(t));
    // With only unrepairable differences, or none, there is nothing to gain from a commit: even a
    // repair run then rolls back, and repaired is not set.
    const bool repairable =
        std::any_of(result_.differences.begin(), result_.differences.end(),
                    [](const TableDifference& d) { return d.repairable; });
    if (repair_ && !result_.onCopy && repairable) {
        if (scope_->Commit())
            result_.repaired = true;
        else
            result_.failure = ErrorOccurred(Work());
    }
    scope_.reset();  // what was not committed goes back
}

SideCheckResult CheckSideTables(CSqliteDb& db, bool repair, const ProgressFn& progress) {
    SideTableCheck check(db, repair, progress);
    // Step does the work in its condition; the loop needs no body.
    while (check.Step()) {
    }
    return check.Result();
}

}  // namespace parvox
