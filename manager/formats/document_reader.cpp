/*
 * Finds the messages a document is to contain and hands them out in batches. Open checks the
 * selection, loads the owner's addresses and gathers the message keys, oldest first, noting the
 * first and last day on the way; Next then reads the full records for the following run of keys.
 * Conversations, folders and the whole database share one SQL condition, while a search goes
 * through the prepared search. Failures return false, with the reason left in the database
 * object's lastError.
 */
#include "manager/formats/document_reader.h"

#include "manager/database/mms_schema.h"
#include "manager/database/own_numbers.h"
#include "manager/database/records.h"
#include "manager/database/search.h"
#include "manager/database/search_run.h"
#include "manager/database/statements.h"
#include "manager/formats/android_sms_map.h"
#include "manager/formats/android_xml_export.h"

#include <algorithm>
#include <unordered_map>

namespace parvox {
namespace {

// How many results of a search are read at once while their keys are gathered.
constexpr int32_t kSearchChunk = 1000;

// The delivery days as conditions on the time text: a day's texts run from "YYYY-MM-DD" to
// "YYYY-MM-DD" followed by anything, which every text of that day sorts below.
std::string DayRangeSql(const DocumentSelection& s, CSqliteParams& params) {
    // The text starts with " and", so it must follow a condition, and the parameters are pushed in
    // the order of their marks. The day texts are bound like the pattern below, so the selection
    // must live until the statement has run.
    std::string where;
    if (!s.from.empty()) {
        where += " and DTime >= ?";
        params.push_back(CSqliteParam::Text(s.from));
    }
    // In SQLite "||" binds tighter than "<", so the byte is joined to the day first. With
    // "2024-03-05" as the last day, "2024-03-05 23:59" is included and "2024-03-06 00:00" is not.
    if (!s.to.empty()) {
        where += " and DTime < ? || x'ff'";
        params.push_back(CSqliteParam::Text(s.to));
    }
    return where;
}

bool IsDayText(const std::string& t) {
    // The length is tested first, so the fixed positions exist. This checks the form alone, not
    // whether the calendar has such a day.
    return t.size() >= 10 && t[4] == '-' && t[7] == '-' &&
           std::all_of(t.begin(), t.begin() + 10, [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

}  // namespace

std::optional<std::string> SelectionProblem(const DocumentSelection& s) {
    SearchFilter filter;
    filter.from = s.from;
    filter.to = s.to;
    filter.folderKey = s.folderKey;
    if (auto problem = FilterProblem(filter)) return problem;
    // Days written as YYYY-MM-DD sort as text in date order. Equal days pass and select that one
    // day.
    if (!s.from.empty() && !s.to.empty() && s.to < s.from)
        return "The days end (" + s.to + ") before they begin (" + s.from + ").";
    switch (s.kind) {
        case DocumentKind::Conversation:
            if (s.contactAddress.empty()) return std::string("No contact was chosen.");
            break;
        case DocumentKind::Folder:
            if (s.folderKey.empty()) return std::string("No folder was chosen.");
            break;
        case DocumentKind::Search:
            if (s.searchWords.empty()) return std::string("No search words were given.");
            break;
        case DocumentKind::All: break;
    }
    return std::nullopt;
}

// Works for messages in any order, which the search needs as it reads newest first. Times without
// a day's form are ignored, so both days stay empty if no message has a usable one.
void DocumentReader::NoteDay(const std::string& timeText) {
    if (!IsDayText(timeText)) return;
    const std::string day = timeText.substr(0, 10);
    if (firstDay_.empty() || day < firstDay_) firstDay_ = day;
    if (lastDay_.empty() || day > lastDay_) lastDay_ = day;
}

bool DocumentReader::Open(const DocumentSelection& selection) {
    // Cleared before the checks, so a failed Open cannot leave the former selection's messages to
    // Next.
    keys_.clear();
    names_.clear();
    own_.clear();
    firstDay_.clear();
    lastDay_.clear();
    next_ = 0;
    if (auto problem = SelectionProblem(selection)) {
        // Put where database failures leave their text, so the caller has one place to look.
        db_.lastError = *problem;
        return false;
    }
    if (auto failure = LoadOwnAddresses(db_, own_)) {
        db_.lastError = failure->text;
        return false;
    }
    // In a search the contact is just a filter, so no names are looked up for it.
    if (selection.kind != DocumentKind::Search && !selection.contactAddress.empty() &&
        !FindNames(selection.contactAddress))
        return false;
    return selection.kind == DocumentKind::Search ? FindSearchKeys(selection)
                                                  : FindKeys(selection);
}

bool DocumentReader::FindNames(const std::string& address) {
    auto names = ContactNamesOf(db_, address);
    if (!names) return false;
    names_ = std::move(*names);
    return true;
}

namespace {

// The selection's messages (not a search's) as a condition with its parameters. The pattern
// is bound without a copy: the caller keeps it until the statement has run.
std::string SelectionWhere(const DocumentSelection& s, const std::string& pattern,
                           CSqliteParams& params) {
    if (s.kind == DocumentKind::Conversation) {
        // The assignment replaces the whole list, so the day parameters may be added only after
        // this.
        params = ContactParams(s.contactAddress);
        return kContactMessagesWhere;
    }
    // The pattern is the folder's key followed by "%", so paths that go on after the key, as those
    // of subfolders do, match too.
    if (s.kind == DocumentKind::Folder) {
        params.push_back(CSqliteParam::Text(pattern));
        return "folder like ?";
    }
    // A condition that is true for each row, so the day conditions can follow with their " and"
    // here as well.
    return "1";
}

}  // namespace

// The names this address was stored with, as sender or as recipient; "union" drops duplicates, and
// an entry that merely repeats the address is left out. At most ten come back, in the database's
// sort order. An empty list means no name is known, nullopt that the query failed.
std::optional<std::vector<std::string>> ContactNamesOf(CSqliteDb& db, const std::string& address) {
    std::vector<std::string> names;
    if (!SqliteForEachRow(
            db,
            "select name from (select Sender as name from SMSMsg where SendAddress = ?1 union "
            "select RecName from MsgRec where RecAddress = ?1) where name is not null and "
            "name <> '' and name <> ?1 order by name limit 10",
            {CSqliteParam::Text(address)}, [&](const CSqliteRow& row) {
                names.push_back(GetText(row, "name"));
                return true;
            }))
        return std::nullopt;
    return names;
}

bool SelectionDaySpan(CSqliteDb& db, const DocumentSelection& s, std::string& first,
                      std::string& last) {
    first.clear();
    last.clear();
    // A search has no plain SQL condition here, so it succeeds with both days empty.
    if (s.kind == DocumentKind::Search) return true;
    CSqliteParams params;
    const std::string pattern = s.folderKey + "%";
    // In the query below, ":" is the character right after "9", so a text that begins with a
    // letter cannot become the latest day.
    const std::string where = SelectionWhere(s, pattern, params);
    // Only time texts count: the day is their first ten characters.
    return SqliteForEachRow(db,
                            "select min(DTime) as f, max(DTime) as l from SMSMsg where " + where +
                                " and DTime >= '0000-00-00' and DTime < ':'",
                            std::move(params), [&](const CSqliteRow& row) {
                                first = GetText(row, "f").substr(0, 10);
                                last = GetText(row, "l").substr(0, 10);
                                return false;
                            }) != 0;
}

bool DocumentReader::FindKeys(const DocumentSelection& s) {
    CSqliteParams params;
    const std::string pattern = s.folderKey + "%";
    // The selection's parameters come first and the days' after them, as their marks do in the
    // statement. Just the key and the time are read; MsgID settles the order of messages with
    // equal times.
    std::string where = SelectionWhere(s, pattern, params);
    where += DayRangeSql(s, params);
    return SqliteForEachRow(db_,
                            "select MsgID, DTime from SMSMsg where " + where +
                                " order by DTime asc, MsgID asc",
                            std::move(params), [&](const CSqliteRow& row) {
                                keys_.push_back(GetInt64(row, "MsgID"));
                                NoteDay(GetText(row, "DTime"));
                                return true;
                            }) != 0;
}

bool DocumentReader::FindSearchKeys(const DocumentSelection& s) {
    SearchRequest request;
    request.text = s.searchWords;
    request.filter.from = s.from;
    request.filter.to = s.to;
    request.filter.folderKey = s.folderKey;
    request.filter.contact = s.contactAddress;
    auto prepared = PrepareSearch(request);
    if (auto* reason = std::get_if<std::string>(&prepared)) {
        db_.lastError = *reason;
        return false;
    }
    // Refers into prepared, which must therefore stay in place and unchanged until the pages are
    // read.
    const PreparedSearch& search = std::get<PreparedSearch>(prepared);
    SearchCache cache;
    int32_t total = 0;
    if (CountPreparedSearch(db_, search, total, nullptr, &cache) != 0) return false;
    // The results come newest first; the document reads them the other way.
    for (int32_t offset = 0; offset < total; offset += kSearchChunk) {
        auto rows = PreparedSearchPageRows(db_, search, offset, kSearchChunk, total, &cache);
        if (!rows) return false;
        // Rows can run out before the counted total, for instance after a deletion; later offsets
        // would give nothing either.
        if (rows->empty()) break;
        for (const CSqliteRow& row : *rows) {
            keys_.push_back(GetInt64(row, "MsgID"));
            NoteDay(GetText(row, "DTime"));
        }
    }
    // Done once over the whole list; turning each page by itself would leave the pages in the
    // wrong order.
    std::reverse(keys_.begin(), keys_.end());
    return true;
}

bool DocumentReader::Next(std::vector<DocumentMessage>& out, size_t limit) {
    out.clear();
    // A limit of 0 counts as 1, so the reader still moves on. With 250 keys and a limit of 100,
    // the batches end at 100, 200 and 250.
    const size_t end = std::min(keys_.size(), next_ + std::max<size_t>(limit, 1));
    // The end is a success with an empty batch; leaving here also avoids a statement with an empty
    // list.
    if (next_ >= end) return true;
    std::string sql = "select * from SMSMsg where MsgID in (";
    CSqliteParams params;
    for (size_t i = next_; i < end; ++i) {
        sql += i == next_ ? "?" : ", ?";
        params.push_back(CSqliteParam::Int64(keys_[i]));
    }
    sql += ")";
    const auto rows = SqliteQuery(db_, sql, std::move(params));
    if (!rows) return false;
    // "in" promises no order, so the rows are found by key and taken in the order of keys_. The
    // map points into rows, which must not change while it is used.
    std::unordered_map<int64_t, const CSqliteRow*> byKey;
    for (const CSqliteRow& row : *rows) byKey[GetInt64(row, "MsgID")] = &row;
    for (size_t i = next_; i < end; ++i) {
        const auto found = byKey.find(keys_[i]);
        if (found == byKey.end()) continue;  // deleted by another program meanwhile
        DocumentMessage m;
        m.rec = RecFromRow(*found->second);
        const auto recipients =
            SqliteQuery(db_, kRecipientsSql, {CSqliteParam::Int64(m.rec.MsgID)});
        if (!recipients) return false;
        for (const CSqliteRow& r : *recipients) m.recipients.push_back(RecipientFromRow(r));
        // The owner's addresses loaded by Open help to decide the direction.
        m.sent = IsOutgoingMessage(TopFolderOf(m.rec.Folder), m.rec.SendAddress, own_);
        if (m.rec.MsgClass == kMmsClass) {
            auto parts = ListMmsParts(db_, m.rec.MsgID);
            if (!parts) return false;
            for (MmsPart& p : *parts)
                if (IsMmsAttachment(p)) m.parts.push_back(std::move(p));
        }
        out.push_back(std::move(m));
    }
    // Reached only when the whole batch was read: after a failure the next call begins the same
    // batch again. Keys of deleted messages are passed over too, so a batch can be smaller than
    // the limit.
    next_ = end;
    return true;
}

}  // namespace parvox
