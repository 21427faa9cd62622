#include "manager/database/delete_all.h"

#include "manager/database/changes.h"
#include "manager/database/mms_schema.h"
#include "manager/database/search_index.h"
#include "manager/database/statements.h"
#include "manager/database/tallies.h"

namespace parvox {
namespace {

// The indexes of the two message tables: dropped before the deletions, made again on the empty
// tables after them (at once, there is nothing to sort). Emptying a table with its indexes in
// place costs a look-up in each of them per row.
constexpr const char* kMessageIndexesSql =
    "select name, sql, lower(tbl_name) = 'smsmsg' as messages from sqlite_master where type = "
    "'index' and sql is not null and lower(tbl_name) in ('smsmsg', 'msgrec') order by name";

// Rough shares of the pages each part frees, in message rows, as a seeded phone's database holds
// them: a recipient row is a fifth of a message row, the tallies three quarters of the messages,
// the search index a quarter, an index of the messages three tenths, one of the recipients a
// tenth; a chunk of MMS bytes a thousand rows; the commit writes back about two fifths.
constexpr uint64_t kMmsChunkWeight = 1000;

std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// A table's count(*), or nothing (the reason in the connection).
std::optional<uint64_t> RowCount(CSqliteDb& db, const char* table) {
    int32_t n = 0;
    if (SqliteQueryInt(db, std::string("select count(*) from ") + table, n) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(n);
}

}  // namespace

DeleteAllRun::DeleteAllRun(CSqliteDb& db, ProgressFn progress, int64_t run)
    : db_(db), progress_(std::move(progress)), run_(run > 0 ? run : kDeleteAllRun) {
    parts_.push_back({0, [this] { return Begin(); }});
}

bool DeleteAllRun::Begin() {
    scope_.emplace(db_);
    if (!scope_->Began()) return false;
    const auto messages = RowCount(db_, "SMSMsg");
    const auto recipients = messages ? RowCount(db_, "MsgRec") : std::nullopt;
    if (!recipients) return false;
    // Without the MMS tables there are no chunks to weigh.
    const std::string keep = db_.lastError;
    const uint64_t chunks = RowCount(db_, "pvx_mms_chunk").value_or(0);
    db_.lastError = keep;
    const auto read = SqliteQuery(db_, kMessageIndexesSql);
    if (!read) return false;
    for (const CSqliteRow& row : *read)
        indexes_.push_back({GetText(row, "name"), GetText(row, "sql"), GetInt(row, "messages") != 0});
    Plan(*messages, *recipients, chunks);
    return true;
}

void DeleteAllRun::Plan(uint64_t messages, uint64_t recipients, uint64_t mmsChunks) {
    parts_[0].weight = messages / 20 + 1;  // the counts
    // The search index first: its triggers also watch the MMS parts, which go next.
    parts_.push_back({messages / 4, [this] {
                          searchAside_ = SetSearchIndexAsideForDeleteAll(db_);
                          return true;  // else its triggers keep it, row by row
                      }});
    parts_.push_back({messages / 100 + mmsChunks * kMmsChunkWeight,
                      [this] { return SetMmsAsideForDeleteAll(db_, mmsAside_); }});
    parts_.push_back({messages * 3 / 4, [this] {
                          talliesAside_ = SetTalliesAsideForDeleteAll(db_);
                          return true;
                      }});
    for (const Index& index : indexes_) {
        const std::string drop = "DROP INDEX " + Quoted(index.name);
        parts_.push_back({index.ofMessages ? messages * 3 / 10 : recipients / 10,
                          [this, drop] { return SqliteExec(db_, drop) != 0; }});
    }
    // The recipients first, then their messages, as Delete All always went; each table's last
    // run takes whatever is left.
    const uint64_t run = static_cast<uint64_t>(run_);
    for (uint64_t i = 0; i < recipients / run; ++i)
        parts_.push_back({run / 5, [this] { return DeleteRun("MsgRec", false, nullptr); }});
    parts_.push_back({recipients % run / 5 + 1, [this] { return DeleteRun("MsgRec", true, nullptr); }});
    for (uint64_t i = 0; i < messages / run; ++i)
        parts_.push_back({run, [this] { return DeleteRun("SMSMsg", false, &deleting_); }});
    parts_.push_back({messages % run + 1, [this] { return DeleteRun("SMSMsg", true, &deleting_); }});
    parts_.push_back({messages / 50 + 1, [this] { return Finish(); }});
    parts_.push_back({messages * 2 / 5 + 1, [this] {
                          if (!scope_->Commit()) return false;
                          scope_.reset();
                          deleted_ = deleting_;
                          return true;
                      }});
    for (const Part& p : parts_) whole_ += p.weight;
}

bool DeleteAllRun::DeleteRun(const char* table, bool rest, uint64_t* counted) {
    const std::string t = table;
    const bool ran =
        rest ? SqliteExec(db_, t == "SMSMsg" ? kDeleteAllMessagesSql : kDeleteAllRecipientsSql)
             : SqliteExec(db_, "delete from " + t + " where rowid <= (select rowid from " + t +
                                   " order by rowid limit 1 offset ?)",
                          {CSqliteParam::Int64(run_ - 1)});
    if (ran && counted) *counted += static_cast<uint64_t>(SqliteChanges(db_));
    return ran;
}

bool DeleteAllRun::Finish() {
    for (const Index& index : indexes_)
        if (!SqliteExec(db_, index.sql)) return false;
    // Back in the reverse order, the search index last.
    if (talliesAside_ && !PutTalliesBackAfterDeleteAll(db_)) return false;
    if (mmsAside_ && !PutMmsBackAfterDeleteAll(db_)) return false;
    return !searchAside_ || PutSearchIndexBackAfterDeleteAll(db_);
}

bool DeleteAllRun::Step() {
    if (next_ >= parts_.size()) return false;
    if (!parts_[next_].run()) {
        failure_ = ErrorOccurred(db_);  // before the rollback can change the error text
        scope_.reset();                 // rolls everything back
        next_ = parts_.size();
        return false;
    }
    done_ += parts_[next_].weight;
    if (progress_) progress_(done_, whole_);
    return ++next_ < parts_.size();
}

Outcomes DeleteAllMessages(CSqliteDb& db, uint64_t* deleted, const ProgressFn& progress) {
    DeleteAllRun run(db, progress);
    while (run.Step()) {
    }
    if (run.Failure()) return {*run.Failure()};
    if (deleted) *deleted = run.Deleted();
    return {};
}

}  // namespace parvox
