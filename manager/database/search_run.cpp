#include "manager/database/search_run.h"

#include "manager/database/search_index.h"
#include "manager/database/search_scratch.h"
#include "manager/database/search_tokenizer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>

namespace parvox {
namespace {

// Up to this many people a term's people go into the index's expression; more are found through
// the message tables (an expression of thousands of alternatives costs that many steps per match).
constexpr size_t kFewPeople = 32;

std::string JsonList(const std::vector<int64_t>& values) {
    std::string json = "[";
    for (int64_t v : values) json += (json.size() > 1 ? "," : "") + std::to_string(v);
    return json + "]";
}

// The messages that name one of the people of a JSON list (?), as sender or recipient; each
// person's address (or, without one, name) is looked up through its index.
std::string PeopleMessagesSql() {
    const std::string people = " WHERE p.Id IN (SELECT value FROM json_each(?))";
    return "SELECT s.MsgID FROM pvx_search_person p JOIN SMSMsg s ON s.SendAddress = p.Address AND "
           "coalesce(s.Sender, '') = p.Name" + people + " AND p.Address <> ''"
           " UNION ALL SELECT s.MsgID FROM pvx_search_person p JOIN SMSMsg s ON s.Sender = p.Name "
           "AND coalesce(s.SendAddress, '') = ''" + people + " AND p.Address = ''"
           " UNION ALL SELECT r.MsgID FROM pvx_search_person p JOIN MsgRec r ON r.RecAddress = "
           "p.Address AND coalesce(r.RecName, '') = p.Name" + people + " AND p.Address <> ''"
           " UNION ALL SELECT r.MsgID FROM pvx_search_person p JOIN MsgRec r ON r.RecName = p.Name "
           "AND coalesce(r.RecAddress, '') = ''" + people + " AND p.Address = ''";
}

// What the index has not taken in: for each key the triggers touched, the entry it ends with
// (none when it went), and the people not yet in the person index.
struct Waiting {
    bool tooMany = false;
    std::vector<int64_t> touched;
    struct Entry {
        int64_t key = 0;
        std::string body, people;
    };
    std::vector<Entry> entries;
    std::vector<int64_t> newPeopleIds;
    std::vector<std::string> newPeopleWords;
};

constexpr const char* kNewPeopleFrom =
    " FROM pvx_search_person WHERE Id > coalesce((SELECT max(rowid) FROM pvx_search_people), 0)";

bool ReadWaiting(CSqliteDb& db, Waiting& w) {
    if (!SearchChangesWaiting(db)) return true;
    int64_t queued = 0, people = 0;
    if (SqliteQueryInt64(db, "SELECT count(*) FROM pvx_search_queue", queued) == -1 ||
        SqliteQueryInt64(db, std::string("SELECT count(*)") + kNewPeopleFrom, people) == -1)
        return false;
    if (queued + people > kMostWaitingChanges) {
        w.tooMany = true;
        return true;
    }
    // In the order recorded, the last change of a key says what its entry is now.
    std::map<int64_t, std::optional<Waiting::Entry>> last;
    if (!SqliteForEachRow(db, "SELECT Op, SearchKey, Body, People FROM pvx_search_queue ORDER BY Id",
                          {}, [&](const CSqliteRow& row) {
                              const int64_t key = GetInt64(row, "SearchKey");
                              if (GetInt(row, "Op") == 1)
                                  last[key].reset();
                              else
                                  last[key] = Waiting::Entry{key, GetText(row, "Body"),
                                                             GetText(row, "People")};
                              return true;
                          }))
        return false;
    for (auto& [key, entry] : last) {
        w.touched.push_back(key);
        if (entry) w.entries.push_back(std::move(*entry));
    }
    return SqliteForEachRow(db,
                            "SELECT Id, " + PersonWordsSql("Name", "Address") + " AS Words" +
                                kNewPeopleFrom + " ORDER BY Id",
                            {}, [&](const CSqliteRow& row) {
                                w.newPeopleIds.push_back(GetInt64(row, "Id"));
                                w.newPeopleWords.push_back(GetText(row, "Words"));
                                return true;
                            }) != 0;
}

// The people keys of an entry's People column ("p12 p34").
std::unordered_set<int64_t> PeopleOf(const std::string& people) {
    std::unordered_set<int64_t> ids;
    for (size_t at = people.find('p'); at != std::string::npos; at = people.find('p', at + 1)) {
        size_t end = at + 1;
        int64_t id = 0;
        while (end < people.size() && people[end] >= '0' && people[end] <= '9')
            id = id * 10 + (people[end++] - '0');
        if (end > at + 1) ids.insert(id);
    }
    return ids;
}

// The conditions of a filter on the message m whose index key is `key`.
std::string FilterSql(const SearchFilter& f, const std::string& key, CSqliteParams& params,
                      std::deque<std::string>& texts) {
    const std::string shift = std::to_string(kSearchKeyShift);
    std::string where;
    auto text = [&](const std::string& s) {
        texts.push_back(s);
        params.push_back(CSqliteParam::Text(texts.back()));
    };
    // The days narrow the keys to their months, and the times within them.
    if (!f.from.empty()) {
        where += " AND " + key + " >= (" + SearchMonthSql("?") + " << " + shift +
                 ") AND CAST(strftime('%s', m.DTime) AS INTEGER) >= CAST(strftime('%s', ?) AS "
                 "INTEGER)";
        for (int i = 0; i < 3; ++i) text(f.from);
    }
    if (!f.to.empty()) {
        where += " AND " + key + " < ((" + SearchMonthSql("?") + " + 1) << " + shift +
                 ") AND CAST(strftime('%s', m.DTime) AS INTEGER) < CAST(strftime('%s', ?, '+1 "
                 "day') AS INTEGER)";
        for (int i = 0; i < 3; ++i) text(f.to);
    }
    if (!f.folderKey.empty()) {
        where += " AND m.Folder LIKE ?";
        text(f.folderKey + "%");
    }
    if (!f.contact.empty()) {
        where += " AND (m.SendAddress = ? OR EXISTS (SELECT 1 FROM MsgRec r WHERE r.MsgID = "
                 "m.MsgID AND r.RecAddress = ?))";
        text(f.contact);
        text(f.contact);
    }
    return where;
}

bool Filtered(const SearchFilter& f) {
    return !f.folderKey.empty() || !f.contact.empty() || !f.from.empty() || !f.to.empty();
}

// One search made into a statement that gives the keys of its matches ("k"), each once.
class SearchPlan {
public:
    bool Make(CSqliteDb& db, const PreparedSearch& p);
    const std::string& Sql() const { return sql_; }
    const CSqliteParams& Params() const { return params_; }
    bool Stale() const { return stale_; }

private:
    void Text(const std::string& s) {
        texts_.push_back(s);
        params_.push_back(CSqliteParam::Text(texts_.back()));
    }
    std::optional<std::vector<int64_t>> PeopleOfTerm(CSqliteDb& db, const std::string& term);
    std::vector<int64_t> WaitingMatches(const PreparedSearch& p,
                                        const std::vector<std::vector<int64_t>>& people);

    Waiting waiting_;
    std::optional<ScratchIndex> peopleScratch_;
    std::deque<std::string> texts_;  // bound without copies: they must stay where they are
    std::string sql_;
    CSqliteParams params_;
    bool stale_ = false;
};

std::optional<std::vector<int64_t>> SearchPlan::PeopleOfTerm(CSqliteDb& db,
                                                             const std::string& term) {
    std::vector<int64_t> ids;
    if (!SqliteForEachRow(db,
                          "SELECT rowid AS id FROM pvx_search_people WHERE pvx_search_people "
                          "MATCH ? ORDER BY rowid",
                          {CSqliteParam::Text(term)}, [&](const CSqliteRow& row) {
                              ids.push_back(GetInt64(row, "id"));
                              return true;
                          }))
        return std::nullopt;
    // People the person index has not taken in yet.
    if (!waiting_.newPeopleIds.empty()) {
        if (!peopleScratch_) {
            peopleScratch_.emplace();
            peopleScratch_->Fill(waiting_.newPeopleWords);
        }
        for (int64_t row : peopleScratch_->Matches(term))
            ids.push_back(waiting_.newPeopleIds[static_cast<size_t>(row - 1)]);
    }
    return ids;
}

// The waiting entries that every term matches, in their words or their people.
std::vector<int64_t> SearchPlan::WaitingMatches(const PreparedSearch& p,
                                                const std::vector<std::vector<int64_t>>& people) {
    std::vector<int64_t> keys;
    if (waiting_.entries.empty()) return keys;
    ScratchIndex bodies;
    std::vector<std::string> texts;
    for (const Waiting::Entry& e : waiting_.entries) texts.push_back(e.body);
    bodies.Fill(texts);
    std::vector<bool> all(waiting_.entries.size(), true);
    for (size_t t = 0; t < p.terms.size(); ++t) {
        const std::vector<int64_t> rows = bodies.Matches(p.terms[t]);
        const std::unordered_set<int64_t> inBody(rows.begin(), rows.end());
        const std::unordered_set<int64_t> named(people[t].begin(), people[t].end());
        for (size_t i = 0; i < waiting_.entries.size(); ++i) {
            if (!all[i] || inBody.count(static_cast<int64_t>(i + 1))) continue;
            bool any = false;
            for (int64_t id : PeopleOf(waiting_.entries[i].people)) any = any || named.count(id);
            all[i] = any;
        }
    }
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]) keys.push_back(waiting_.entries[i].key);
    return keys;
}

bool SearchPlan::Make(CSqliteDb& db, const PreparedSearch& p) {
    if (!ReadWaiting(db, waiting_)) return false;
    stale_ = waiting_.tooMany;
    std::vector<std::vector<int64_t>> people;
    for (const std::string& term : p.terms) {
        auto ids = PeopleOfTerm(db, term);
        if (!ids) return false;
        people.push_back(std::move(*ids));
    }
    // The terms of few people are one expression for the index; each term of many people is a
    // set of its own: the index's matches in the texts and the people's messages.
    std::string few;
    std::vector<size_t> many;
    for (size_t t = 0; t < p.terms.size(); ++t) {
        if (people[t].size() > kFewPeople) {
            many.push_back(t);
            continue;
        }
        std::string term = "{Body} : " + p.terms[t];
        if (!people[t].empty()) {
            std::string ids;
            for (int64_t id : people[t]) ids += (ids.empty() ? "p" : " OR p") + std::to_string(id);
            term = "(" + term + " OR {People} : (" + ids + "))";
        }
        few += (few.empty() ? "" : " AND ") + term;
    }
    const auto manySql = [&](size_t t) {
        Text("{Body} : " + p.terms[t]);
        const std::string json = JsonList(people[t]);
        for (int i = 0; i < 4; ++i) Text(json);
        return "SELECT rowid AS k FROM pvx_search WHERE pvx_search MATCH ? UNION SELECT " +
               SearchKeySql("pm") + " FROM SMSMsg pm WHERE pm.MsgID IN (" + PeopleMessagesSql() +
               ")";
    };
    const bool join = Filtered(p.filter);
    std::string key;
    size_t firstMany = 0;
    if (!few.empty()) {
        key = "pvx_search.rowid";
        sql_ = "SELECT pvx_search.rowid AS k FROM pvx_search" +
               (join ? " JOIN SMSMsg m ON m.MsgID = " + MessageKeyOfSql(key) : std::string()) +
               " WHERE pvx_search MATCH ?";
        Text(few);
    } else {
        key = "s.k";
        sql_ = "SELECT s.k AS k FROM (" + manySql(many[0]) + ") s" +
               (join ? " JOIN SMSMsg m ON m.MsgID = " + MessageKeyOfSql(key) : std::string()) +
               " WHERE s.k IS NOT NULL";
        firstMany = 1;
    }
    for (size_t i = firstMany; i < many.size(); ++i)
        sql_ += " AND " + key + " IN (" + manySql(many[i]) + ")";
    // The keys the triggers touched are answered from their waiting entries, not the index.
    if (!waiting_.touched.empty()) {
        sql_ += " AND " + key + " NOT IN (SELECT value FROM json_each(?))";
        Text(JsonList(waiting_.touched));
    }
    sql_ += FilterSql(p.filter, key, params_, texts_);
    const std::vector<int64_t> fromWaiting = WaitingMatches(p, people);
    if (!fromWaiting.empty()) {
        // Those the filter keeps, read from the messages as they stand.
        const std::string which =
            "SELECT j.value AS k FROM json_each(?) j JOIN SMSMsg m ON m.MsgID = " +
            MessageKeyOfSql("j.value") + " WHERE 1";
        sql_ = "SELECT k FROM (" + sql_ + ") UNION ALL " + which;
        Text(JsonList(fromWaiting));
        sql_ += FilterSql(p.filter, "j.value", params_, texts_);
    }
    return true;
}

// A failed search statement says why in the user's words: the connection's text is SQL's.
void ExplainFailure(CSqliteDb& db) {
    if (IsBusy(db)) return;  // the busy text is the program's own
    db.lastError = kSearchUnreadable;
}

bool Ready(CSqliteDb& db) {
    RegisterSearchTokenizer(db.connection);
    if (HasSearchIndex(db)) return true;
    db.lastError = kNoSearchIndex;
    return false;
}

// The months a page of results spans, walking the keys from one end: the month of the page's
// first match and of its last, and how many matches lie before the first month's.
struct PageSpan {
    bool empty = true;
    int64_t first = 0, last = 0;
    int32_t before = 0;
};

std::optional<PageSpan> PageMonths(CSqliteDb& db, const SearchPlan& plan, const char* order,
                                   int32_t skip, int32_t take) {
    PageSpan span;
    int32_t at = 0, monthStart = 0;
    int64_t month = 0;
    const int ok = SqliteForEachRow(
        db,
        "SELECT k >> " + std::to_string(kSearchKeyShift) + " AS month FROM (" + plan.Sql() +
            ") ORDER BY k" + order,
        plan.Params(), [&](const CSqliteRow& row) {
            const int64_t m = GetInt64(row, "month");
            if (at == 0 || m != month) {
                month = m;
                monthStart = at;
            }
            if (at == skip) {
                span.empty = false;
                span.first = m;
                span.before = monthStart;
            }
            if (at >= skip) span.last = m;
            return at++ < skip + take - 1;
        });
    if (!ok) return std::nullopt;
    return span;
}

}  // namespace

int CountPreparedSearch(CSqliteDb& db, const PreparedSearch& search, int32_t& count, bool* stale) {
    if (!Ready(db)) return -1;
    SearchPlan plan;
    int64_t n = 0;
    const int rc = plan.Make(db, search)
                       ? SqliteQueryInt64(db, "SELECT count(*) FROM (" + plan.Sql() + ")", n,
                                          plan.Params())
                       : -1;
    if (rc == -1) {
        ExplainFailure(db);
        return -1;
    }
    count = static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
    if (stale) *stale = plan.Stale();
    return 0;
}

std::unique_ptr<CSqliteList> PreparedSearchPageRows(CSqliteDb& db, const PreparedSearch& search,
                                                    int32_t offset, int32_t limit, int32_t total) {
    if (!Ready(db)) return nullptr;
    SearchPlan plan;
    if (!plan.Make(db, search)) {
        ExplainFailure(db);
        return nullptr;
    }
    // Near the oldest end the page is read from there: the index then walks the page's own
    // distance instead of every newer match.
    const bool fromOldest = total >= 0 && offset > total / 2;
    int32_t skip = offset, take = limit;
    if (fromOldest) {
        const int32_t after = total - offset;  // matches from this page's first to the oldest
        take = std::max(0, std::min(limit, after));
        skip = std::max(0, after - limit);
    }
    const char* order = fromOldest ? " ASC" : " DESC";
    if (take <= 0 || skip < 0) return std::make_unique<CSqliteList>();
    const auto span = PageMonths(db, plan, order, skip, take);
    if (!span) {
        ExplainFailure(db);
        return nullptr;
    }
    if (span->empty) return std::make_unique<CSqliteList>();
    // The page's rows: the months it spans, sorted by time within each.
    CSqliteParams params = plan.Params();
    const int64_t low = std::min(span->first, span->last), high = std::max(span->first, span->last);
    params.push_back(CSqliteParam::Int64(low * (int64_t{1} << kSearchKeyShift)));
    params.push_back(CSqliteParam::Int64(high * (int64_t{1} << kSearchKeyShift) + kSearchMsgIdMask));
    params.push_back(CSqliteParam::Int(take));
    params.push_back(CSqliteParam::Int(skip - span->before));
    auto rows = SqliteQuery(db,
                            "SELECT m.* FROM (" + plan.Sql() + ") x JOIN SMSMsg m ON m.MsgID = " +
                                MessageKeyOfSql("x.k") + " WHERE x.k BETWEEN ? AND ? ORDER BY x.k >> " +
                                std::to_string(kSearchKeyShift) + order + ", m.DTime" + order +
                                ", m.MsgID" + order + " LIMIT ? OFFSET ?",
                            params);
    if (!rows) {
        ExplainFailure(db);
        return nullptr;
    }
    if (fromOldest) std::reverse(rows->begin(), rows->end());
    return rows;
}

int CountSearch(CSqliteDb& db, const SearchRequest& request, int32_t& count) {
    auto prepared = PrepareSearch(request);
    if (auto* reason = std::get_if<std::string>(&prepared)) {
        db.lastError = *reason;
        return -1;
    }
    return CountPreparedSearch(db, std::get<PreparedSearch>(prepared), count);
}

std::unique_ptr<CSqliteList> SearchPageRows(CSqliteDb& db, const SearchRequest& request,
                                            int32_t offset, int32_t limit, int32_t total) {
    auto prepared = PrepareSearch(request);
    if (auto* reason = std::get_if<std::string>(&prepared)) {
        db.lastError = *reason;
        return nullptr;
    }
    return PreparedSearchPageRows(db, std::get<PreparedSearch>(prepared), offset, limit, total);
}

}  // namespace parvox
