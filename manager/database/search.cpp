#include "manager/database/search.h"

#include "manager/database/search_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace parvox {
namespace {

constexpr const char* kTokenizer = "tokenize='unicode61 remove_diacritics 2'";
constexpr const char* kUnreadable = "The search words could not be read by the index.";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A private in-memory database with a one-column index of the same tokenizer: tells whether a
// term holds any word, and where a term matches in a text. Nothing of the message database.
class ScratchIndex {
public:
    ScratchIndex() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK ||
            !Exec(std::string("CREATE VIRTUAL TABLE t USING fts5(x, ") + kTokenizer + ")")) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~ScratchIndex() { sqlite3_close(db_); }
    ScratchIndex(const ScratchIndex&) = delete;
    ScratchIndex& operator=(const ScratchIndex&) = delete;

    bool Ok() const { return db_ != nullptr; }

    // Replaces the rows by the texts (rowid = index + 1).
    bool Fill(const std::vector<std::string>& texts) {
        if (!Exec("DELETE FROM t")) return false;
        Statement insert(db_, "INSERT INTO t(rowid, x) VALUES(?, ?)");
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!insert.stmt) return false;
            sqlite3_bind_int64(insert.stmt, 1, static_cast<sqlite3_int64>(i + 1));
            sqlite3_bind_text(insert.stmt, 2, texts[i].data(), static_cast<int>(texts[i].size()),
                              SQLITE_STATIC);
            if (sqlite3_step(insert.stmt) != SQLITE_DONE) return false;
            sqlite3_reset(insert.stmt);
        }
        return true;
    }

    // Each matching row's text with the matches between the marks.
    std::vector<std::pair<int64_t, std::string>> Highlight(const std::string& match) {
        std::vector<std::pair<int64_t, std::string>> out;
        Statement q(db_, "SELECT rowid, highlight(t, 0, char(1), char(2)) FROM t WHERE t MATCH ?");
        if (!q.stmt) return out;
        sqlite3_bind_text(q.stmt, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
        while (sqlite3_step(q.stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
            out.emplace_back(sqlite3_column_int64(q.stmt, 0),
                             text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(q.stmt, 1)))
                                  : std::string());
        }
        return out;
    }

private:
    struct Statement {
        Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
        ~Statement() { sqlite3_finalize(stmt); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* stmt = nullptr;
    };
    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* db_ = nullptr;
};

std::string TermExpression(const SearchTerm& term) {
    std::string quoted = "\"";
    for (char c : term.text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    return term.phrase ? quoted : quoted + "*";
}

bool IsDay(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(5, 2)),
              day = std::stoi(s.substr(8, 2));
    if (year < 1601 || month < 1 || month > 12 || day < 1) return false;
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

constexpr std::array<const char*, 5> kFolderKeys = {"Draft", "Inbox", "Outbox", "Sentedbox",
                                                    "Wastebox"};

// The FROM and WHERE of a search, and its parameters (texts point into `prepared`).
struct SearchSql {
    std::string from, where;
    CSqliteParams params;
    std::string match, folderPattern;
};

constexpr const char* kJoinMessages = " JOIN SMSMsg m ON m.MsgID = (pvx_search.rowid & 4294967295)";
static_assert(kSearchMsgIdMask == 4294967295);

// The index's expression: each term in the texts or, for the people whose words it matches, as
// their person word; all terms required.
std::optional<std::string> IndexExpression(CSqliteDb& db, const PreparedSearch& p) {
    std::string match;
    for (const std::string& expression : p.terms) {
        const auto people = SqliteQuery(db,
                                        "SELECT rowid AS id FROM pvx_search_people WHERE "
                                        "pvx_search_people MATCH ? ORDER BY rowid",
                                        {CSqliteParam::Text(expression)});
        if (!people) return std::nullopt;
        std::string term = "{Body} : " + expression;
        if (!people->empty()) {
            std::string ids;
            for (const CSqliteRow& row : *people)
                ids += (ids.empty() ? "p" : " OR p") + std::to_string(GetInt(row, "id"));
            term = "(" + term + " OR {People} : (" + ids + "))";
        }
        match += (match.empty() ? "" : " AND ") + term;
    }
    return match;
}

bool BuildSql(CSqliteDb& db, const PreparedSearch& p, SearchSql& sql) {
    const auto match = IndexExpression(db, p);
    if (!match) return false;
    sql.match = *match;
    const SearchFilter& f = p.filter;
    const bool join =
        !f.folderKey.empty() || !f.contact.empty() || !f.from.empty() || !f.to.empty();
    sql.from = join ? std::string(" FROM pvx_search") + kJoinMessages : " FROM pvx_search";
    sql.where = " WHERE pvx_search MATCH ?";
    sql.params.push_back(CSqliteParam::Text(sql.match));
    const std::string shift = std::to_string(kSearchKeyShift);
    // The days narrow the keys to their months, and the times within them.
    if (!f.from.empty()) {
        sql.where += " AND pvx_search.rowid >= (" + SearchMonthSql("?") + " << " + shift +
                     ") AND CAST(strftime('%s', m.DTime) AS INTEGER) >= CAST(strftime('%s', ?) "
                     "AS INTEGER)";
        sql.params.push_back(CSqliteParam::Text(f.from));
        sql.params.push_back(CSqliteParam::Text(f.from));
        sql.params.push_back(CSqliteParam::Text(f.from));
    }
    if (!f.to.empty()) {
        sql.where += " AND pvx_search.rowid < ((" + SearchMonthSql("?") + " + 1) << " + shift +
                     ") AND CAST(strftime('%s', m.DTime) AS INTEGER) < CAST(strftime('%s', ?, "
                     "'+1 day') AS INTEGER)";
        sql.params.push_back(CSqliteParam::Text(f.to));
        sql.params.push_back(CSqliteParam::Text(f.to));
        sql.params.push_back(CSqliteParam::Text(f.to));
    }
    if (!f.folderKey.empty()) {
        sql.folderPattern = f.folderKey + "%";
        sql.where += " AND m.Folder LIKE ?";
        sql.params.push_back(CSqliteParam::Text(sql.folderPattern));
    }
    if (!f.contact.empty()) {
        sql.where +=
            " AND (m.SendAddress = ? OR EXISTS (SELECT 1 FROM MsgRec r WHERE r.MsgID = m.MsgID "
            "AND r.RecAddress = ?))";
        sql.params.push_back(CSqliteParam::Text(f.contact));
        sql.params.push_back(CSqliteParam::Text(f.contact));
    }
    return true;
}

// Prepares the request, or leaves the reason in the connection's last error.
std::optional<PreparedSearch> PrepareFor(CSqliteDb& db, const SearchRequest& request) {
    auto prepared = PrepareSearch(request);
    if (auto* reason = std::get_if<std::string>(&prepared)) {
        db.lastError = *reason;
        return std::nullopt;
    }
    if (!HasSearchIndex(db)) {
        db.lastError = kNoSearchIndex;
        return std::nullopt;
    }
    ApplySearchChanges(db);
    return std::get<PreparedSearch>(std::move(prepared));
}

// A failed search statement says why in the user's words: the connection's text is SQL's.
void ExplainFailure(CSqliteDb& db) {
    if (IsBusy(db)) return;  // the busy text is the program's own
    db.lastError = kUnreadable;
}

// The months a page of results spans, walking the keys from one end: the month of the page's
// first match and of its last, and how many matches lie before the first month's.
struct PageSpan {
    bool empty = true;
    int64_t first = 0, last = 0;
    int32_t before = 0;
};

std::optional<PageSpan> PageMonths(CSqliteDb& db, const SearchSql& sql, const char* order,
                                   int32_t skip, int32_t take) {
    PageSpan span;
    int32_t at = 0, monthStart = 0, month = 0;
    const int ok = SqliteForEachRow(
        db,
        "SELECT pvx_search.rowid >> " + std::to_string(kSearchKeyShift) + " AS month" + sql.from +
            sql.where + " ORDER BY pvx_search.rowid" + order,
        sql.params, [&](const CSqliteRow& row) {
            const int32_t m = GetInt(row, "month");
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

std::variant<std::vector<SearchTerm>, std::string> SplitSearchText(const std::string& text) {
    std::vector<SearchTerm> terms;
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) terms.push_back({FoldSearchText(word), false});
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            endWord();
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos)
                return std::string("The search has a double quote without its closing one.");
            std::string phrase = text.substr(i + 1, close - i - 1);
            for (char& p : phrase)
                if (IsSpace(p)) p = ' ';
            if (phrase.find_first_not_of(' ') != std::string::npos)
                terms.push_back({FoldSearchText(phrase), true});
            i = close;
        } else if (IsSpace(c)) {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    if (terms.empty()) return std::string("Nothing to search for: type a word to find.");
    return terms;
}

std::string MatchExpression(const std::vector<SearchTerm>& terms) {
    std::string match;
    for (const SearchTerm& t : terms) match += (match.empty() ? "" : " AND ") + TermExpression(t);
    return match;
}

std::optional<std::string> FilterProblem(const SearchFilter& f) {
    if (!f.folderKey.empty() &&
        std::find_if(kFolderKeys.begin(), kFolderKeys.end(), [&](const char* k) {
            return f.folderKey == k;
        }) == kFolderKeys.end())
        return "Unknown folder key '" + f.folderKey +
               "': use Draft, Inbox, Outbox, Sentedbox or Wastebox.";
    for (const std::string* day : {&f.from, &f.to})
        if (!day->empty() && !IsDay(*day))
            return "'" + *day + "' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01.";
    return std::nullopt;
}

std::variant<PreparedSearch, std::string> PrepareSearch(const SearchRequest& request) {
    if (auto problem = FilterProblem(request.filter)) return *problem;
    auto split = SplitSearchText(request.text);
    if (auto* reason = std::get_if<std::string>(&split)) return *reason;
    ScratchIndex scratch;
    if (!scratch.Ok()) return std::string(kUnreadable);
    // A term without a single word (punctuation, an emoji alone) would match nothing at all and
    // take every other term with it: it is left out.
    PreparedSearch prepared;
    prepared.filter = request.filter;
    std::vector<SearchTerm> kept;
    for (const SearchTerm& t : std::get<std::vector<SearchTerm>>(split)) {
        const std::string exact = TermExpression({t.text, true});
        if (!scratch.Fill({t.text})) return std::string(kUnreadable);
        if (scratch.Highlight(exact).empty()) continue;
        kept.push_back(t);
        prepared.terms.push_back(TermExpression(t));
    }
    if (kept.empty())
        return std::string("Nothing to search for: the search needs a word of letters or digits.");
    prepared.match = MatchExpression(kept);
    return prepared;
}

int CountSearch(CSqliteDb& db, const SearchRequest& request, int32_t& count) {
    const auto prepared = PrepareFor(db, request);
    SearchSql sql;
    if (!prepared) return -1;
    if (!BuildSql(db, *prepared, sql)) {
        ExplainFailure(db);
        return -1;
    }
    int32_t n = 0;
    const int rc = SqliteQueryInt(db, "SELECT count(*)" + sql.from + sql.where, n, sql.params);
    if (rc == -1) {
        ExplainFailure(db);
        return -1;
    }
    count = rc == 0 ? n : 0;
    return 0;
}

std::unique_ptr<CSqliteList> SearchPageRows(CSqliteDb& db, const SearchRequest& request,
                                            int32_t offset, int32_t limit, int32_t total) {
    const auto prepared = PrepareFor(db, request);
    SearchSql sql;
    if (!prepared) return nullptr;
    if (!BuildSql(db, *prepared, sql)) {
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
    const auto span = PageMonths(db, sql, order, skip, take);
    if (!span) {
        ExplainFailure(db);
        return nullptr;
    }
    if (span->empty) return std::make_unique<CSqliteList>();
    // The page's rows: the months it spans, sorted by time within each.
    const std::string join =
        sql.from.find("JOIN") == std::string::npos ? sql.from + kJoinMessages : sql.from;
    CSqliteParams params = sql.params;
    const int64_t low = std::min(span->first, span->last), high = std::max(span->first, span->last);
    params.push_back(CSqliteParam::Int64(low * (int64_t{1} << kSearchKeyShift)));
    params.push_back(CSqliteParam::Int64(high * (int64_t{1} << kSearchKeyShift) + kSearchMsgIdMask));
    params.push_back(CSqliteParam::Int(take));
    params.push_back(CSqliteParam::Int(skip - span->before));
    auto rows = SqliteQuery(db,
                            "SELECT m.*" + join + sql.where +
                                " AND pvx_search.rowid BETWEEN ? AND ? ORDER BY pvx_search.rowid >> " +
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

std::vector<std::string> MarkMatches(const SearchRequest& request,
                                     const std::vector<std::string>& texts) {
    std::vector<std::string> marked(texts.size());
    auto prepared = PrepareSearch(request);
    ScratchIndex scratch;
    if (!std::holds_alternative<PreparedSearch>(prepared) || !scratch.Ok()) return marked;
    std::vector<std::string> folded;
    folded.reserve(texts.size());
    for (const std::string& t : texts)
        folded.push_back(t.find_first_of("\x01\x02") == std::string::npos ? FoldSearchText(t)
                                                                           : std::string());
    if (!scratch.Fill(folded)) return marked;
    // Which bytes of each text a term matches; the folded text has the text's byte positions.
    std::vector<std::vector<bool>> hit(texts.size());
    for (const std::string& term : std::get<PreparedSearch>(prepared).terms) {
        for (const auto& [rowid, text] : scratch.Highlight(term)) {
            const size_t i = static_cast<size_t>(rowid - 1);
            if (i >= texts.size()) continue;
            hit[i].resize(texts[i].size());
            bool in = false;
            size_t at = 0;
            for (char c : text) {
                if (c == kMarkStart)
                    in = true;
                else if (c == kMarkEnd)
                    in = false;
                else if (at < hit[i].size()) {
                    if (in) hit[i][at] = true;
                    ++at;
                }
            }
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (hit[i].empty()) continue;
        std::string out;
        bool in = false;
        for (size_t b = 0; b < texts[i].size(); ++b) {
            if (hit[i][b] != in) out += (in = hit[i][b]) ? kMarkStart : kMarkEnd;
            out += texts[i][b];
        }
        if (in) out += kMarkEnd;
        marked[i] = std::move(out);
    }
    return marked;
}

std::string SnippetOf(const std::string& text, size_t width) {
    std::string flat = text;
    for (char& c : flat)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    const size_t mark = flat.find(kMarkStart);
    size_t begin = 0;
    if (mark != std::string::npos && mark > width / 3) {
        // Start at a word about a third of the width before the match.
        const size_t space = flat.rfind(' ', mark - width / 3);
        begin = space == std::string::npos ? 0 : space + 1;
    }
    size_t end = flat.size();
    if (end - begin > width) {
        const size_t space = flat.find(' ', begin + width);
        end = space == std::string::npos ? flat.size() : space;
    }
    while (end > begin && flat[end - 1] == ' ') --end;
    // A cut inside a mark (a phrase spans its spaces) keeps the marks paired.
    bool in = begin > 0 && flat.rfind(kMarkStart, begin - 1) != std::string::npos &&
              (flat.rfind(kMarkEnd, begin - 1) == std::string::npos ||
               flat.rfind(kMarkEnd, begin - 1) < flat.rfind(kMarkStart, begin - 1));
    std::string out = begin > 0 ? "..." : "";
    if (in) out += kMarkStart;
    for (size_t i = begin; i < end; ++i) {
        if (flat[i] == kMarkStart) in = true;
        if (flat[i] == kMarkEnd) in = false;
        out += flat[i];
    }
    if (in) out += kMarkEnd;
    if (flat.find_first_not_of(' ', end) != std::string::npos) out += "...";
    return out;
}

}  // namespace parvox
