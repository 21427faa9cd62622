#include "manager/database/search_run.h"

#include "manager/database/search_index.h"
#include "manager/database/search_scratch.h"
#include "manager/database/search_tokenizer.h"
#include "platform/codepage.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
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

// The index keys of the messages that name one of the people of a JSON list (?, four times), as
// sender or recipient; each person's address (or, without one, name) is looked up through its
// index. A message may come more than once.
std::string PeopleKeysSql() {
    const std::string people = " WHERE p.Id IN (SELECT value FROM json_each(?))";
    const std::string sent = " AS k FROM pvx_search_person p JOIN SMSMsg s ON ";
    const std::string received =
        " AS k FROM pvx_search_person p JOIN MsgRec r ON %1 JOIN SMSMsg s ON s.MsgID = r.MsgID";
    const auto recipients = [&](const std::string& on) {
        std::string sql = received;
        sql.replace(sql.find("%1"), 2, on);
        return sql;
    };
    const std::string key = "SELECT " + SearchKeySql("s");
    return key + sent + "s.SendAddress = p.Address AND coalesce(s.Sender, '') = p.Name" + people +
           " AND p.Address <> '' UNION ALL " + key + sent +
           "s.Sender = p.Name AND coalesce(s.SendAddress, '') = ''" + people +
           " AND p.Address = '' UNION ALL " + key +
           recipients("r.RecAddress = p.Address AND coalesce(r.RecName, '') = p.Name") + people +
           " AND p.Address <> '' UNION ALL " + key +
           recipients("r.RecName = p.Name AND coalesce(r.RecAddress, '') = ''") + people +
           " AND p.Address = ''";
}

// The people whose address is that of one of the people of a JSON list (?).
constexpr const char* kSameAddressPeopleSql =
    "SELECT Id AS id FROM pvx_search_person WHERE Address IN (SELECT Address FROM "
    "pvx_search_person WHERE Id IN (SELECT value FROM json_each(?)) AND Address <> '')";

// Gathers the keys ("k") a statement gives, leaving out NULLs.
bool CollectKeys(CSqliteDb& db, const std::string& sql, const CSqliteParams& params,
                 std::vector<int64_t>& keys) {
    return SqliteForEachRow(db, sql, params, [&](const CSqliteRow& row) {
               if (!IsNull(row, "k")) keys.push_back(GetInt64(row, "k"));
               return true;
           }) != 0;
}

void SortUnique(std::vector<int64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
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
    " FROM pvx_search_person WHERE Id > coalesce((SELECT max(id) FROM pvx_search_people_content), "
    "0)";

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
    // An entry's attachment names (UTF-8) are read in the code page, as the scratch index
    // reads its texts: a character the code page lacks reads as its substitute until the index
    // takes the entry in.
    if (!SqliteForEachRow(db,
                          "SELECT Op, SearchKey, Body, People, Names FROM pvx_search_queue "
                          "ORDER BY Id",
                          {}, [&](const CSqliteRow& row) {
                              const int64_t key = GetInt64(row, "SearchKey");
                              if (GetInt(row, "Op") == 1) {
                                  last[key].reset();
                                  return true;
                              }
                              std::string body = GetText(row, "Body");
                              if (const std::string names = GetText(row, "Names"); !names.empty())
                                  body += " " + Utf8ToAnsi(names);
                              last[key] = Waiting::Entry{key, std::move(body),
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
        constexpr int64_t kMostBeforeDigit = (std::numeric_limits<int64_t>::max() - 9) / 10;
        while (end < people.size() && people[end] >= '0' && people[end] <= '9' &&
               id <= kMostBeforeDigit)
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
    explicit SearchPlan(SearchCache* cache) : cache_(cache) {}
    bool Make(CSqliteDb& db, const PreparedSearch& p);
    bool Stale() const { return stale_; }
    // The number of matches; false on a failure.
    bool Count(CSqliteDb& db, int64_t& n) const;
    // Visits the keys from the newest (or the oldest) on while visit returns true.
    bool ForEachKey(CSqliteDb& db, bool newestFirst,
                    const std::function<bool(int64_t)>& visit) const;

private:
    void Text(const std::string& s) {
        texts_.push_back(s);
        params_.push_back(CSqliteParam::Text(texts_.back()));
    }
    std::optional<std::vector<int64_t>> PeopleOfTerm(CSqliteDb& db, const PreparedSearch& p,
                                                     size_t term);
    std::vector<int64_t> WaitingMatches(const PreparedSearch& p,
                                        const std::vector<std::vector<int64_t>>& people);
    bool ManyKeys(CSqliteDb& db, const std::string& term, const std::vector<int64_t>& people,
                  std::vector<int64_t>& keys);
    bool FilterKeys(CSqliteDb& db, const SearchFilter& filter, std::vector<int64_t>& keys);
    bool Gather(CSqliteDb& db, const PreparedSearch& p, const std::string& few,
                const std::vector<size_t>& many, const std::vector<std::vector<int64_t>>& people,
                std::vector<int64_t> fromWaiting);

    Waiting waiting_;
    std::optional<ScratchIndex> peopleScratch_;
    std::deque<std::string> texts_;  // bound without copies: they must stay where they are
    std::string sql_;
    CSqliteParams params_;
    bool stale_ = false;
    // With a term of many people the matches are gathered here (ascending) instead of sql_.
    bool gathered_ = false;
    std::shared_ptr<const std::vector<int64_t>> keys_;
    SearchCache* cache_;
    bool stamped_ = false;
    int64_t version_ = -1, changes_ = -1;
};

// What tells that the database is as it was: the data version moves with other connections'
// commits, the count of changed rows with this connection's own.
bool Stamp(CSqliteDb& db, int64_t& version, int64_t& changes) {
    changes = sqlite3_total_changes64(db.connection);
    return SqliteQueryInt64(db, "PRAGMA data_version", version) == 0;
}

bool SearchPlan::Count(CSqliteDb& db, int64_t& n) const {
    if (gathered_) {
        n = static_cast<int64_t>(keys_->size());
        return true;
    }
    return SqliteQueryInt64(db, "SELECT count(*) FROM (" + sql_ + ")", n, params_) != -1;
}

bool SearchPlan::ForEachKey(CSqliteDb& db, bool newestFirst,
                            const std::function<bool(int64_t)>& visit) const {
    if (gathered_) {
        if (newestFirst) {
            for (auto it = keys_->rbegin(); it != keys_->rend(); ++it)
                if (!visit(*it)) break;
        } else {
            for (int64_t k : *keys_)
                if (!visit(k)) break;
        }
        return true;
    }
    return SqliteForEachRow(db,
                            "SELECT k FROM (" + sql_ + ") ORDER BY k" +
                                (newestFirst ? " DESC" : " ASC"),
                            params_, [&](const CSqliteRow& row) {
                                return visit(GetInt64(row, "k"));
                            }) != 0;
}

// A term's matches among many people: the index's in the texts and the people's messages, each
// once, ascending.
bool SearchPlan::ManyKeys(CSqliteDb& db, const std::string& term,
                          const std::vector<int64_t>& people, std::vector<int64_t>& keys) {
    const std::string body = "{Body} : " + term, json = JsonList(people);
    if (!CollectKeys(db, "SELECT rowid AS k FROM pvx_search WHERE pvx_search MATCH ?",
                     {CSqliteParam::Text(body)}, keys) ||
        !CollectKeys(db, PeopleKeysSql(),
                     {CSqliteParam::Text(json), CSqliteParam::Text(json), CSqliteParam::Text(json),
                      CSqliteParam::Text(json)},
                     keys))
        return false;
    SortUnique(keys);
    return true;
}

// Keeps the keys whose messages the filter keeps.
bool SearchPlan::FilterKeys(CSqliteDb& db, const SearchFilter& filter, std::vector<int64_t>& keys) {
    if (!Filtered(filter) || keys.empty()) return true;
    CSqliteParams params;
    std::deque<std::string> texts = {JsonList(keys)};
    params.push_back(CSqliteParam::Text(texts.back()));
    const std::string sql = "SELECT j.value AS k FROM json_each(?) j JOIN SMSMsg m ON m.MsgID = " +
                            MessageKeyOfSql("j.value") + " WHERE 1" +
                            FilterSql(filter, "j.value", params, texts);
    std::vector<int64_t> kept;
    if (!CollectKeys(db, sql, params, kept)) return false;
    keys = std::move(kept);
    SortUnique(keys);
    return true;
}

std::optional<std::vector<int64_t>> SearchPlan::PeopleOfTerm(CSqliteDb& db,
                                                             const PreparedSearch& p,
                                                             size_t term) {
    std::vector<int64_t> ids;
    if (!SqliteForEachRow(db,
                          "SELECT rowid AS id FROM pvx_search_people WHERE pvx_search_people "
                          "MATCH ? ORDER BY rowid",
                          {CSqliteParam::Text(p.indexTerms[term])}, [&](const CSqliteRow& row) {
                              ids.push_back(GetInt64(row, "id"));
                              return true;
                          }))
        return std::nullopt;
    // People the person index has not taken in yet.
    if (!waiting_.newPeopleIds.empty()) {
        if (!peopleScratch_) {
            peopleScratch_.emplace();
            peopleScratch_->Fill({waiting_.newPeopleWords.begin(), waiting_.newPeopleWords.end()});
        }
        for (int64_t row : peopleScratch_->Matches(p.terms[term]))
            ids.push_back(waiting_.newPeopleIds[static_cast<size_t>(row - 1)]);
    }
    if (ids.empty()) return ids;
    // A name the database knows for an address stands for the address: the people with the
    // same address (the rows without that name, or with another) are the term's too.
    const std::string json = JsonList(ids);
    if (!SqliteForEachRow(db, kSameAddressPeopleSql, {CSqliteParam::Text(json)},
                          [&](const CSqliteRow& row) {
                              ids.push_back(GetInt64(row, "id"));
                              return true;
                          }))
        return std::nullopt;
    SortUnique(ids);
    return ids;
}

// The waiting entries that every term matches, in their words or their people.
std::vector<int64_t> SearchPlan::WaitingMatches(const PreparedSearch& p,
                                                const std::vector<std::vector<int64_t>>& people) {
    std::vector<int64_t> keys;
    if (waiting_.entries.empty()) return keys;
    ScratchIndex bodies;
    std::vector<std::string_view> texts;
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
    // The stamp is taken before anything is read: a commit after it makes the next look gather
    // again.
    stamped_ = cache_ && Stamp(db, version_, changes_);
    if (stamped_ && cache_->keys && cache_->search == &p && cache_->connection == db.connection &&
        version_ == cache_->version && changes_ == cache_->changes) {
        gathered_ = true;
        keys_ = cache_->keys;
        stale_ = cache_->stale;
        return true;
    }
    if (!ReadWaiting(db, waiting_)) return false;
    stale_ = waiting_.tooMany;
    std::vector<std::vector<int64_t>> people;
    for (size_t term = 0; term < p.terms.size(); ++term) {
        auto ids = PeopleOfTerm(db, p, term);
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
        std::string term = "{Body} : " + p.indexTerms[t];
        if (!people[t].empty()) {
            std::string ids;
            for (int64_t id : people[t]) ids += (ids.empty() ? "p" : " OR p") + std::to_string(id);
            term = "(" + term + " OR {People} : (" + ids + "))";
        }
        few += (few.empty() ? "" : " AND ") + term;
    }
    const bool join = Filtered(p.filter);
    const std::vector<int64_t> fromWaiting = WaitingMatches(p, people);
    if (!many.empty()) return Gather(db, p, few, many, people, fromWaiting);
    const std::string key = "pvx_search.rowid";
    sql_ = "SELECT pvx_search.rowid AS k FROM pvx_search" +
           (join ? " JOIN SMSMsg m ON m.MsgID = " + MessageKeyOfSql(key) : std::string()) +
           " WHERE pvx_search MATCH ?";
    Text(few);
    // The keys the triggers touched are answered from their waiting entries, not the index.
    if (!waiting_.touched.empty()) {
        sql_ += " AND " + key + " NOT IN (SELECT value FROM json_each(?))";
        Text(JsonList(waiting_.touched));
    }
    sql_ += FilterSql(p.filter, key, params_, texts_);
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

bool SearchPlan::Gather(CSqliteDb& db, const PreparedSearch& p, const std::string& few,
                        const std::vector<size_t>& many,
                        const std::vector<std::vector<int64_t>>& people,
                        std::vector<int64_t> fromWaiting) {
    gathered_ = true;
    std::vector<int64_t> keys;
    std::vector<std::vector<int64_t>> sets(many.size());
    for (size_t i = 0; i < many.size(); ++i)
        if (!ManyKeys(db, p.indexTerms[many[i]], people[many[i]], sets[i])) return false;
    const auto inAll = [&](int64_t k, size_t from) {
        for (size_t i = from; i < sets.size(); ++i)
            if (!std::binary_search(sets[i].begin(), sets[i].end(), k)) return false;
        return true;
    };
    const std::unordered_set<int64_t> touched(waiting_.touched.begin(), waiting_.touched.end());
    if (!few.empty()) {
        // The index's matches of the other terms, narrowed as usual, then kept where every
        // term of many people matches too.
        std::vector<int64_t> driven;
        CSqliteParams params = {CSqliteParam::Text(few)};
        std::deque<std::string> texts;
        const std::string key = "pvx_search.rowid";
        const std::string sql =
            "SELECT pvx_search.rowid AS k FROM pvx_search" +
            (Filtered(p.filter) ? " JOIN SMSMsg m ON m.MsgID = " + MessageKeyOfSql(key)
                                : std::string()) +
            " WHERE pvx_search MATCH ?" + FilterSql(p.filter, key, params, texts);
        if (!CollectKeys(db, sql, params, driven)) return false;
        for (int64_t k : driven)
            if (!touched.count(k) && inAll(k, 0)) keys.push_back(k);
    } else {
        for (int64_t k : sets[0])
            if (!touched.count(k) && inAll(k, 1)) keys.push_back(k);
        if (!FilterKeys(db, p.filter, keys)) return false;
    }
    if (!FilterKeys(db, p.filter, fromWaiting)) return false;
    keys.insert(keys.end(), fromWaiting.begin(), fromWaiting.end());
    SortUnique(keys);
    keys_ = std::make_shared<const std::vector<int64_t>>(std::move(keys));
    if (stamped_) {
        cache_->version = version_;
        cache_->changes = changes_;
        cache_->search = &p;
        cache_->connection = db.connection;
        cache_->stale = stale_;
        cache_->keys = keys_;
    }
    return true;
}

// A failed search statement says why in the user's words: the connection's text is SQL's.
void ExplainFailure(CSqliteDb& db) {
    if (IsBusy(db)) return;  // the busy text is the program's own
    db.lastError = kSearchUnreadable;
}

bool Ready(CSqliteDb& db) {
    RegisterSearchFunctions(db.connection);
    if (HasSearchIndex(db)) return true;
    db.lastError = kNoSearchIndex;
    return false;
}

// The keys of the months a page of results spans, walking the keys from one end, and how many
// matches lie before the first of them. The walk goes on to the end of the page's last month:
// its matches are sorted by time, so a later key of that month may come on the page.
struct PageSpan {
    std::vector<int64_t> keys;
    int32_t before = 0;
};

std::optional<PageSpan> PageMonths(CSqliteDb& db, const SearchPlan& plan, const char* order,
                                   int32_t skip, int32_t take) {
    PageSpan span;
    int32_t at = 0;
    int64_t month = 0;
    bool reached = false;  // the walk is at or past the page's first match
    const bool ok = plan.ForEachKey(
        db, std::string(order) == " DESC", [&](int64_t k) {
            const int64_t m = k >> kSearchKeyShift;
            if (at == 0 || m != month) {
                if (at >= skip + take) return false;  // the page's last month is done
                month = m;
                if (!reached) {
                    span.keys.clear();
                    span.before = at;
                }
            }
            reached = reached || at >= skip;
            span.keys.push_back(k);
            ++at;
            return true;
        });
    if (!ok) return std::nullopt;
    if (!reached) span.keys.clear();
    return span;
}

}  // namespace

int CountPreparedSearch(CSqliteDb& db, const PreparedSearch& search, int32_t& count, bool* stale,
                        SearchCache* cache) {
    if (!Ready(db)) return -1;
    SearchPlan plan(cache);
    int64_t n = 0;
    if (!plan.Make(db, search) || !plan.Count(db, n)) {
        ExplainFailure(db);
        return -1;
    }
    count = static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
    if (stale) *stale = plan.Stale();
    return 0;
}

std::unique_ptr<CSqliteList> PreparedSearchPageRows(CSqliteDb& db, const PreparedSearch& search,
                                                    int32_t offset, int32_t limit, int32_t total,
                                                    SearchCache* cache) {
    if (!Ready(db)) return nullptr;
    SearchPlan plan(cache);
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
    if (span->keys.empty()) return std::make_unique<CSqliteList>();
    // The page's rows: the months it spans, sorted by time within each.
    const std::string keys = JsonList(span->keys);
    auto rows = SqliteQuery(db,
                            "SELECT m.* FROM json_each(?) x JOIN SMSMsg m ON m.MsgID = " +
                                MessageKeyOfSql("x.value") + " ORDER BY x.value >> " +
                                std::to_string(kSearchKeyShift) + order + ", m.DTime" + order +
                                ", m.MsgID" + order + " LIMIT ? OFFSET ?",
                            {CSqliteParam::Text(keys), CSqliteParam::Int(take),
                             CSqliteParam::Int(skip - span->before)});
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
