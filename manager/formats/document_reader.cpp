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
    std::string where;
    if (!s.from.empty()) {
        where += " and DTime >= ?";
        params.push_back(CSqliteParam::Text(s.from));
    }
    if (!s.to.empty()) {
        where += " and DTime < ? || x'ff'";
        params.push_back(CSqliteParam::Text(s.to));
    }
    return where;
}

bool IsDayText(const std::string& t) {
    return t.size() >= 10 && t[4] == '-' && t[7] == '-' &&
           std::all_of(t.begin(), t.begin() + 10, [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

}  // namespace

std::optional<std::string> SelectionProblem(const DocumentSelection& s) {
    SearchFilter days;
    days.from = s.from;
    days.to = s.to;
    if (auto problem = FilterProblem(days)) return problem;
    if (!s.from.empty() && !s.to.empty() && s.to < s.from)
        return "The days end (" + s.to + ") before they begin (" + s.from + ").";
    switch (s.kind) {
        case DocumentKind::Conversation:
            if (s.contactAddress.empty()) return std::string("No contact was chosen.");
            break;
        case DocumentKind::Folder: {
            SearchFilter folder;
            folder.folderKey = s.folderKey;
            if (s.folderKey.empty()) return std::string("No folder was chosen.");
            if (auto problem = FilterProblem(folder)) return problem;
            break;
        }
        case DocumentKind::Search:
            if (s.searchWords.empty()) return std::string("No search words were given.");
            break;
        case DocumentKind::All: break;
    }
    return std::nullopt;
}

void DocumentReader::NoteDay(const std::string& timeText) {
    if (!IsDayText(timeText)) return;
    const std::string day = timeText.substr(0, 10);
    if (firstDay_.empty() || day < firstDay_) firstDay_ = day;
    if (lastDay_.empty() || day > lastDay_) lastDay_ = day;
}

bool DocumentReader::Open(const DocumentSelection& selection) {
    keys_.clear();
    names_.clear();
    own_.clear();
    firstDay_.clear();
    lastDay_.clear();
    next_ = 0;
    if (auto problem = SelectionProblem(selection)) {
        db_.lastError = *problem;
        return false;
    }
    if (auto failure = LoadOwnAddresses(db_, own_)) {
        db_.lastError = failure->text;
        return false;
    }
    if (selection.kind == DocumentKind::Conversation && !FindNames(selection.contactAddress))
        return false;
    return selection.kind == DocumentKind::Search ? FindSearchKeys(selection)
                                                  : FindKeys(selection);
}

bool DocumentReader::FindNames(const std::string& address) {
    return SqliteForEachRow(
               db_,
               "select name from (select Sender as name from SMSMsg where SendAddress = ?1 union "
               "select RecName from MsgRec where RecAddress = ?1) where name is not null and "
               "name <> '' and name <> ?1 order by name limit 10",
               {CSqliteParam::Text(address)}, [&](const CSqliteRow& row) {
                   names_.push_back(GetText(row, "name"));
                   return true;
               }) != 0;
}

bool DocumentReader::FindKeys(const DocumentSelection& s) {
    CSqliteParams params;
    std::string where;
    const std::string pattern = s.folderKey + "%";  // bound without a copy: it stays till the end
    if (s.kind == DocumentKind::Conversation) {
        where = kContactMessagesWhere;
        params = ContactParams(s.contactAddress);
    } else if (s.kind == DocumentKind::Folder) {
        where = "folder like ?";
        params.push_back(CSqliteParam::Text(pattern));
    } else {
        where = "1";
    }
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
    auto prepared = PrepareSearch(request);
    if (auto* reason = std::get_if<std::string>(&prepared)) {
        db_.lastError = *reason;
        return false;
    }
    const PreparedSearch& search = std::get<PreparedSearch>(prepared);
    SearchCache cache;
    int32_t total = 0;
    if (CountPreparedSearch(db_, search, total, nullptr, &cache) != 0) return false;
    // The results come newest first; the document reads them the other way.
    for (int32_t offset = 0; offset < total; offset += kSearchChunk) {
        auto rows = PreparedSearchPageRows(db_, search, offset, kSearchChunk, total, &cache);
        if (!rows) return false;
        if (rows->empty()) break;
        for (const CSqliteRow& row : *rows) {
            keys_.push_back(GetInt64(row, "MsgID"));
            NoteDay(GetText(row, "DTime"));
        }
    }
    std::reverse(keys_.begin(), keys_.end());
    return true;
}

bool DocumentReader::Next(std::vector<DocumentMessage>& out, size_t limit) {
    out.clear();
    const size_t end = std::min(keys_.size(), next_ + std::max<size_t>(limit, 1));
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
        m.sent = IsOutgoingMessage(TopFolderOf(m.rec.Folder), m.rec.SendAddress, own_);
        if (m.rec.MsgClass == kMmsClass) {
            auto parts = ListMmsParts(db_, m.rec.MsgID);
            if (!parts) return false;
            for (MmsPart& p : *parts)
                if (IsMmsAttachment(p)) m.parts.push_back(std::move(p));
        }
        out.push_back(std::move(m));
    }
    next_ = end;
    return true;
}

}  // namespace parvox
