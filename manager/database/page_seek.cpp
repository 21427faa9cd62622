#include "manager/database/page_seek.h"

#include "manager/database/statements.h"
#include "manager/database/tallies.h"

#include <string>
#include <vector>

namespace parvox {
namespace {

// More folder values than this under one folder key: the plain query reads them (one index
// range each would make a statement too long to be worth it).
constexpr size_t kMaxStreams = 100;

constexpr const char* kFolderValuesSql =
    "select Folder, typeof(Folder) as t from pvx_folder_count where Folder like ?";
constexpr const char* kFolderOddSql =
    "select count(*) from pvx_folder_day where Day = 0 and Folder in (select Folder from "
    "pvx_folder_count where Folder like ?)";
// A page's messages are found by summing the month groups from the nearer end up to the month
// that holds the page's first message, then that month's day groups. Both read as numbers and
// texts: an untimed day group as its key shifted right by 8, an untimed month as its key shifted
// right by 12 (the offsets undo kUntimedGroupBase).
constexpr const char* kDayColumns =
    "select case when typeof(Day) = 'integer' then Day + 4611686018427387904 end as g, case "
    "when typeof(Day) = 'text' then Day end as d, sum(n) as n ";
constexpr const char* kMonthColumns =
    "select case when typeof(Month) = 'integer' then Month + 288230376151711744 end as g, case "
    "when typeof(Month) = 'text' then Month end as d, sum(n) as n ";
// The day groups of the month ?2 (tallies.h: MonthGroupSql).
static_assert(kMonthShift == 4 && (kUntimedGroupBase >> kMonthShift) == -288230376151711744LL,
              "the month statements shift and offset untimed groups as MonthGroupSql does");
constexpr const char* kUntimedMonthDays =
    "Day >= ((?2 - 288230376151711744) << 4) and Day < ((?2 - 288230376151711743) << 4) group by "
    "Day order by Day ";
constexpr const char* kTimedMonthDays = "Day >= ?2 and Day < ?2 || x'ff' group by Day order by Day ";
constexpr const char* kFolderMonths =
    "from pvx_folder_month where Folder in (select Folder from pvx_folder_count where Folder like "
    "?1) group by Month order by Month ";
constexpr const char* kFolderDaysFrom =
    "from pvx_folder_day where Folder in (select Folder from pvx_folder_count where Folder like "
    "?1) and ";

// A contact's conversation also holds the messages sent to an address that equals one of the
// contact's names. Where such a name has recipient links, its messages are merged in by the
// slower statements below.
constexpr const char* kContactHasNameLinksSql =
    "select count(*) from pvx_name n where n.Address = ?1 and n.NameNull = 0 and n.NameKey is "
    "not ?1 and exists (select 1 from pvx_link l where l.Addr = n.NameKey and l.RRefs > 0)";
constexpr const char* kLinkCountSql = "select sum(n) from pvx_link_month where Addr = ?";
constexpr const char* kContactOddSql =
    "select count(*) from pvx_link_day where Addr = ? and Day = 0";
constexpr const char* kContactMonths =
    "from pvx_link_month where Addr = ?1 group by Month order by Month ";
constexpr const char* kContactDaysFrom = "from pvx_link_day where Addr = ?1 and ";
constexpr const char* kContactWithNamesWhere =
    "from pvx_link where Addr = ?1 or (RRefs > 0 and Addr in (select NameKey from pvx_name where "
    "Address = ?1 and NameNull = 0)) group by MsgID";

// Where a selection's messages are: index ranges of one table, one per key value.
struct Streams {
    const char* table = "";
    const char* keyColumn = "";
    std::vector<std::string> keys;
    std::string monthsSql;  // without "asc"/"desc"
    const char* daysFrom = "";  // the day groups' table and key, before a month's range
    std::string pattern;  // the folder mode's LIKE pattern or the contact's address (?1)
};

Tallied QueryCount(CSqliteDb& db, const char* sql, const std::string& param, int32_t& count) {
    count = 0;
    const int rc = SqliteQueryInt(db, sql, count, {CSqliteParam::Text(param)});
    if (rc == -1) return Tallied::Failed;
    if (rc == 1) count = 0;
    return Tallied::Answered;
}

// Folder mode: the folder values under the pattern, unless one of them holds odd times.
Tallied FolderStreams(CSqliteDb& db, const std::string& pattern, Streams& s) {
    int32_t odd = 0;
    if (QueryCount(db, kFolderOddSql, pattern, odd) == Tallied::Failed) return Tallied::Failed;
    if (odd > 0) return Tallied::Plain;
    const auto rows = SqliteQuery(db, kFolderValuesSql, {CSqliteParam::Text(pattern)});
    if (!rows) return Tallied::Failed;
    for (const CSqliteRow& row : *rows) {
        if (GetText(row, "t") != "text") return Tallied::Plain;
        s.keys.push_back(GetText(row, "Folder"));
    }
    if (s.keys.size() > kMaxStreams) return Tallied::Plain;
    s.table = "SMSMsg";
    s.keyColumn = "Folder";
    s.monthsSql = std::string(kMonthColumns) + kFolderMonths;
    s.daysFrom = kFolderDaysFrom;
    s.pattern = pattern;
    return Tallied::Answered;
}

enum class ContactShape { Links, WithNames };

Tallied ContactStreams(CSqliteDb& db, const std::string& address, Streams& s,
                       ContactShape& shape) {
    int32_t named = 0;
    if (QueryCount(db, kContactHasNameLinksSql, address, named) == Tallied::Failed)
        return Tallied::Failed;
    shape = named > 0 ? ContactShape::WithNames : ContactShape::Links;
    if (shape == ContactShape::WithNames) return Tallied::Answered;
    int32_t odd = 0;
    if (QueryCount(db, kContactOddSql, address, odd) == Tallied::Failed) return Tallied::Failed;
    if (odd > 0) return Tallied::Plain;
    s.table = "pvx_link";
    s.keyColumn = "Addr";
    s.keys = {address};
    s.monthsSql = std::string(kMonthColumns) + kContactMonths;
    s.daysFrom = kContactDaysFrom;
    s.pattern = address;
    return Tallied::Answered;
}

// The day group that holds the message at offset, and the number of the selection's messages
// before that group's first one.
struct DayStart {
    bool found = false;
    bool untimed = false;
    int64_t group = 0;  // untimed: keys from group << 8 on
    std::string day;    // timed: times from this text on
    int32_t before = 0;
};

// A group of rows (a month or a day) as the tallies count them, and how many of the selection's
// messages come before it from the end the count started at.
struct Group {
    bool found = false;
    bool untimed = false;
    int64_t g = 0;  // untimed: the key shifted right
    std::string d;  // timed: the group's text
    int32_t n = 0, before = 0;
};

// The group of the statement's rows (in the order counted) that holds the target-th message.
Tallied FindGroup(CSqliteDb& db, const std::string& sql, CSqliteParams params, int32_t target,
                  Group& group) {
    int32_t seen = 0;
    const int ok = SqliteForEachRow(db, sql, std::move(params), [&](const CSqliteRow& row) {
        const int32_t n = GetInt(row, "n");
        if (target < seen + n) {
            group.found = true;
            group.untimed = IsNull(row, "d");
            group.g = group.untimed ? GetInt64(row, "g") : 0;
            group.d = GetText(row, "d");
            group.n = n;
            group.before = seen;
            return false;
        }
        seen += n;
        return true;
    });
    return ok ? Tallied::Answered : Tallied::Failed;
}

Tallied FindDay(CSqliteDb& db, const Streams& s, int32_t total, int32_t offset, DayStart& start) {
    // From the nearer end: the last pages are as quick as the first. Counted from that end, the
    // message at offset is the target-th.
    const bool forward = offset < total / 2;
    const std::string order = forward ? "asc" : "desc";
    const int32_t target = forward ? offset : total - 1 - offset;
    Group month;
    if (FindGroup(db, s.monthsSql + order, {CSqliteParam::Text(s.pattern)}, target, month) ==
        Tallied::Failed)
        return Tallied::Failed;
    if (!month.found) return Tallied::Answered;
    Group day;
    const CSqliteParam bound =
        month.untimed ? CSqliteParam::Int64(month.g) : CSqliteParam::Text(month.d);
    const std::string daysSql = std::string(kDayColumns) + s.daysFrom +
                                (month.untimed ? kUntimedMonthDays : kTimedMonthDays) + order;
    if (FindGroup(db, daysSql, {CSqliteParam::Text(s.pattern), bound}, target - month.before,
                  day) == Tallied::Failed)
        return Tallied::Failed;
    if (!day.found) return Tallied::Answered;
    const int32_t seen = month.before + day.before;
    start.found = true;
    start.untimed = day.untimed;
    start.group = day.g;
    start.day = day.d;
    start.before = forward ? seen : total - seen - day.n;
    return Tallied::Answered;
}

// The keys of the page: from the day's start in every stream, skip, then take.
Tallied PageKeys(CSqliteDb& db, const Streams& s, const DayStart& start, int32_t skip,
                 int32_t limit, std::vector<int64_t>& keys) {
    const std::string t = s.table, k = s.keyColumn;
    const int32_t each = skip + limit;
    std::string sql;
    CSqliteParams params;
    for (const std::string& key : s.keys) {
        if (!sql.empty()) sql += " union all ";
        if (start.untimed) {
            sql += "select * from (select DTime, MsgID from " + t + " where " + k +
                   " = ? and DTime is null and MsgID >= ? order by MsgID limit ?) union all ";
            params.push_back(CSqliteParam::Text(key));
            params.push_back(CSqliteParam::Int64(start.group * 256));
            params.push_back(CSqliteParam::Int(each));
            // Every time text comes after the untimed rows ('' is the least text).
            sql += "select * from (select DTime, MsgID from " + t + " where " + k +
                   " = ? and DTime >= '' order by DTime, MsgID limit ?)";
            params.push_back(CSqliteParam::Text(key));
            params.push_back(CSqliteParam::Int(each));
        } else {
            sql += "select * from (select DTime, MsgID from " + t + " where " + k +
                   " = ? and DTime >= ? order by DTime, MsgID limit ?)";
            params.push_back(CSqliteParam::Text(key));
            params.push_back(CSqliteParam::Text(start.day));
            params.push_back(CSqliteParam::Int(each));
        }
    }
    sql = "select MsgID from (" + sql + ") order by DTime, MsgID limit ?, ?";
    params.push_back(CSqliteParam::Int(skip));
    params.push_back(CSqliteParam::Int(limit));
    const int ok = SqliteForEachRow(db, sql, std::move(params), [&](const CSqliteRow& row) {
        keys.push_back(GetInt64(row, "MsgID"));
        return true;
    });
    return ok ? Tallied::Answered : Tallied::Failed;
}

// The message rows of the keys, in page order.
Tallied RowsOf(CSqliteDb& db, const std::vector<int64_t>& keys,
               std::unique_ptr<CSqliteList>& rows) {
    if (keys.empty()) {
        rows = std::make_unique<CSqliteList>();
        return Tallied::Answered;
    }
    std::string sql = "select * from SMSMsg where MsgID in (";
    CSqliteParams params;
    for (size_t i = 0; i < keys.size(); ++i) {
        sql += i ? ", ?" : "?";
        params.push_back(CSqliteParam::Int64(keys[i]));
    }
    sql += ") order by DTIME asc, MsgID asc";
    rows = SqliteQuery(db, sql, std::move(params));
    return rows ? Tallied::Answered : Tallied::Failed;
}

}  // namespace

Tallied TalliedCount(CSqliteDb& db, const PaneSelection& sel, int32_t& count) {
    if (sel.mode == ViewMode::None || !HasTallies(db)) return Tallied::Plain;
    Streams s;
    if (sel.mode == ViewMode::Folder) {
        // Odd times do not matter to a count.
        return QueryCount(db, kTalliedFolderCountSql, sel.folderPattern, count);
    }
    ContactShape shape{};
    const Tallied streams = ContactStreams(db, sel.contactAddress, s, shape);
    if (streams != Tallied::Answered) return streams;
    if (shape == ContactShape::WithNames)
        return QueryCount(db,
                          (std::string("select count(*) from (select MsgID ") +
                           kContactWithNamesWhere + ")")
                              .c_str(),
                          sel.contactAddress, count);
    return QueryCount(db, kLinkCountSql, sel.contactAddress, count);
}

Tallied TalliedPage(CSqliteDb& db, const PaneSelection& sel, int32_t offset, int32_t limit,
                    std::unique_ptr<CSqliteList>& rows) {
    if (sel.mode == ViewMode::None || !HasTallies(db)) return Tallied::Plain;
    if (offset < 0) offset = 0;  // as LIMIT takes a negative offset
    Streams s;
    if (sel.mode == ViewMode::Folder) {
        const Tallied streams = FolderStreams(db, sel.folderPattern, s);
        if (streams != Tallied::Answered) return streams;
    } else {
        ContactShape shape{};
        const Tallied streams = ContactStreams(db, sel.contactAddress, s, shape);
        if (streams != Tallied::Answered) return streams;
        if (shape == ContactShape::WithNames) {
            std::vector<int64_t> keys;
            const int ok = SqliteForEachRow(
                db,
                std::string("select MsgID ") + kContactWithNamesWhere +
                    " order by DTime, MsgID limit ?2, ?3",
                {CSqliteParam::Text(sel.contactAddress), CSqliteParam::Int(offset),
                 CSqliteParam::Int(limit)},
                [&](const CSqliteRow& row) {
                    keys.push_back(GetInt64(row, "MsgID"));
                    return true;
                });
            if (!ok) return Tallied::Failed;
            return RowsOf(db, keys, rows);
        }
    }
    int32_t total = 0;
    if (TalliedCount(db, sel, total) != Tallied::Answered) return Tallied::Failed;
    std::vector<int64_t> keys;
    if (offset < total) {
        DayStart start;
        if (FindDay(db, s, total, offset, start) == Tallied::Failed) return Tallied::Failed;
        // Counts that do not add up would give a wrong page: the plain query answers instead.
        if (!start.found) return Tallied::Plain;
        if (PageKeys(db, s, start, offset - start.before, limit, keys) == Tallied::Failed)
            return Tallied::Failed;
    }
    return RowsOf(db, keys, rows);
}

}  // namespace parvox
