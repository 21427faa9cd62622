/*
 * Turns a selection into page numbers, and then into the rows and texts of one page. ShowFirstPage
 * and RefreshPage count through CountSelection and set the PageState; LoadPage reads the page that
 * state names. Folders and contacts ask the tallies first and run the plain queries only when told
 * Plain, while a search has its own path. A search is best counted before it is loaded: the count
 * leaves its total in the selection's mutable fields, where LoadPage picks it up together with the
 * prepared search and the cache.
 */
#include "manager/database/pane.h"

#include "manager/database/name_labels.h"
#include "manager/database/page_seek.h"
#include "manager/database/read_scope.h"
#include "manager/database/records.h"
#include "manager/database/search_run.h"
#include "manager/database/time_text.h"

namespace parvox {

int32_t PageCountFor(int32_t messages) {
    // Adding 49 before the division rounds up: 100 messages give 149 / 50 = 2 pages, 101 give 150
    // / 50 = 3.
    return messages <= 0 ? 0 : (messages + kPageSize - 1) / kPageSize;
}

PageState FirstPageState(int32_t messages) {
    const int32_t pages = PageCountFor(messages);
    return {pages, pages >= 1 ? 1 : 0};
}

PageState RefreshedPageState(PageState old, int32_t messages) {
    PageState s{PageCountFor(messages), old.currentPage};
    // With 120 messages left there are 3 pages: page 5 becomes 3, page 2 stays, and page 0 becomes
    // 1.
    if (s.pageCount == 0)
        s.currentPage = 0;
    else if (s.currentPage == 0)
        s.currentPage = 1;
    else if (s.currentPage > s.pageCount)
        s.currentPage = s.pageCount;
    return s;
}

namespace {
// The selection's search as read once; nothing, with the reason in the connection, when it
// cannot be read.
const PreparedSearch* PreparedOf(CSqliteDb& db, const PaneSelection& sel) {
    // Only a success is kept, so a search that could not be read is tried again at the next call.
    // The returned pointer belongs to the selection and is good only while sel.prepared is not
    // replaced.
    if (!sel.prepared) {
        auto prepared = PrepareSearch(sel.search);
        if (auto* reason = std::get_if<std::string>(&prepared)) {
            db.lastError = *reason;
            return nullptr;
        }
        sel.prepared =
            std::make_shared<const PreparedSearch>(std::get<PreparedSearch>(std::move(prepared)));
    }
    if (!sel.searchCache) sel.searchCache = std::make_shared<SearchCache>();
    return sel.prepared.get();
}
}  // namespace

int CountSelection(CSqliteDb& db, const PaneSelection& sel, int32_t& count) {
    if (sel.mode == ViewMode::Search) {
        const PreparedSearch* prepared = PreparedOf(db, sel);
        bool stale = false;
        const int rc =
            prepared ? CountPreparedSearch(db, *prepared, count, &stale, sel.searchCache.get()) : -1;
        // LoadPage hands this total to the page reader. A failed count, or one without a value,
        // puts it back to -1 so that no older total is used.
        sel.searchTotal = rc == 0 ? count : -1;
        sel.searchStale = rc == 0 && stale;
        return rc;
    }
    switch (TalliedCount(db, sel, count)) {
        case Tallied::Answered: return 0;
        case Tallied::Failed: return -1;
        case Tallied::Plain: break;
    }
    if (sel.mode == ViewMode::Contact) {
        const std::string& a = sel.contactAddress;
        return SqliteQueryInt(db, kContactCountSql, count, ContactParams(a));
    }
    return SqliteQueryInt(db, kFolderCountSql, count, {CSqliteParam::Text(sel.folderPattern)});
}

namespace {
std::optional<Outcome> Recount(CSqliteDb& db, const PaneSelection& sel, PageState& state,
                               bool first) {
    if (sel.mode == ViewMode::None) return std::nullopt;
    ReadScope scope(db);
    int32_t count = 0;
    const int rc = CountSelection(db, sel, count);
    // Returning before state is assigned keeps the page numbers as they were when the count fails.
    if (rc == -1) return Outcome{db.lastError, true};
    // No value is taken as zero messages, which gives page 0 of 0.
    if (rc == 1) count = 0;
    state = first ? FirstPageState(count) : RefreshedPageState(state, count);
    return std::nullopt;
}
}  // namespace

std::optional<Outcome> ShowFirstPage(CSqliteDb& db, const PaneSelection& sel, PageState& state) {
    return Recount(db, sel, state, true);
}

std::optional<Outcome> RefreshPage(CSqliteDb& db, const PaneSelection& sel, PageState& state) {
    return Recount(db, sel, state, false);
}

std::string SenderText(const CSmsRec& rec) { return SenderLabel(rec.Sender, rec.SendAddress); }

std::string RecipientsText(const CSmsRecRecipients& recipients) {
    std::string text;
    for (const auto& r : recipients) text += ";" + RecipientLabel(r.RecName, r.RecAddress);
    // Each label was added with a ";" before it, so ";A;B" loses its first character. The empty
    // test is needed because substr(1) throws on an empty string.
    return text.empty() ? text : text.substr(1);
}

std::string TimeText(const CSmsRec& rec) {
    // Without a stored delivery time there is no time to show (not the first second of 1970).
    return rec.DTime == 0 ? std::string() : FormatTimeText(rec.DTime);
}

// A search backwards from position 0 can match only at the start, so this is a prefix test:
// "Sentedbox2" passes, "Old Sentedbox" does not.
bool IsSent(const CSmsRec& rec) { return rec.Folder.rfind("Sentedbox", 0) == 0; }

MessageTexts TextsOf(CSqliteDb& db, const CSmsRec& rec) {
    MessageTexts t;
    t.sender = SenderText(rec);
    if (const auto rows = SqliteQuery(db, kRecipientsSql, {CSqliteParam::Int64(rec.MsgID)})) {
        CSmsRecRecipients recipients;
        for (const CSqliteRow& row : *rows) recipients.push_back(RecipientFromRow(row));
        t.recipients = RecipientsText(recipients);
    }
    t.time = TimeText(rec);
    t.sent = IsSent(rec);
    return t;
}

PageLoad LoadPage(CSqliteDb& db, const PaneSelection& sel, const PageState& state) {
    PageLoad load;
    if (sel.mode == ViewMode::None) return load;
    // Page 3 starts at offset 100 and covers the rows 100 to 149.
    const int32_t offset = (state.currentPage - 1) * kPageSize;
    // Spans the page query and the recipients query that TextsOf runs for each row, so that within
    // its transaction they all see the same state of the database.
    ReadScope scope(db);
    std::unique_ptr<CSqliteList> rows;
    if (sel.mode == ViewMode::Search) {
        if (const PreparedSearch* prepared = PreparedOf(db, sel))
            rows = PreparedSearchPageRows(db, *prepared, offset, kPageSize, sel.searchTotal,
                                          sel.searchCache.get());
    } else if (TalliedPage(db, sel, offset, kPageSize, rows) != Tallied::Plain) {
        // answered, or failed with no rows
    } else if (sel.mode == ViewMode::Contact) {
        const std::string& a = sel.contactAddress;
        CSqliteParams params = ContactParams(a);
        params.push_back(CSqliteParam::Int(offset));
        params.push_back(CSqliteParam::Int(kPageSize));
        rows = SqliteQuery(db, kContactPageSql, params);
    } else {
        rows = SqliteQuery(db, kFolderPageSql,
                           {CSqliteParam::Text(sel.folderPattern), CSqliteParam::Int(offset),
                            CSqliteParam::Int(kPageSize)});
    }
    // Null rows are the failure sign of every branch above, also of a search that could not be
    // prepared. A page without messages is an empty list and goes on.
    if (!rows) {
        load.failure = Outcome{db.lastError, true};
        return load;
    }
    load.messages.reserve(rows->size());
    for (const CSqliteRow& row : *rows) {
        CSmsRec rec = RecFromRow(row);
        // The texts are made from rec, so this has to come before rec is moved into the list.
        MessageTexts texts = TextsOf(db, rec);
        load.messages.push_back({std::move(rec), std::move(texts), {}});
    }
    if (sel.mode == ViewMode::Search) {
        std::vector<std::string_view> subjects;  // a text may be megabytes: not copied
        // The views point into the records held by load.messages, so neither that vector nor a
        // Subject may change until the matches are marked.
        for (const PageMessage& m : load.messages) subjects.push_back(m.rec.Subject);
        // sel.prepared is set here: without it the search would have had no rows and returned
        // above.
        std::vector<std::string> marked = MarkPreparedMatches(*sel.prepared, subjects);
        for (size_t i = 0; i < marked.size(); ++i) load.messages[i].marked = std::move(marked[i]);
    }
    return load;
}

ListRow MakeListRow(ViewMode mode, const PageMessage& m) {
    ListRow row;
    const bool contact = mode == ViewMode::Contact;
    row.sender = contact && m.texts.sent ? std::string() : m.texts.sender;
    row.recipients = contact && !m.texts.sent ? std::string() : m.texts.recipients;
    row.time = m.texts.time;
    row.msgId = std::to_string(m.rec.MsgID);
    // The cell gets the text without match marks, in search mode too; the marked copy stays in
    // PageMessage.
    row.content = m.rec.Subject;
    return row;
}

}  // namespace parvox
