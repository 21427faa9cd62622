// The data of the message pane: the counts and pages of a folder or a contact (50 messages a
// page, oldest first), the paging rules, and the sender, recipients and time texts and the
// direction of a message.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/search.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/statements.h"
#include "transfer/record.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

inline constexpr int32_t kPageSize = 50;

// The "+" keeps the folder index (there for the counts) out of the page query: read in
// delivery-time order from the time index, a page costs no sort of the whole folder.
inline constexpr const char* kFolderPageSql =
    "select * from smsmsg where +folder like ? order by DTIME asc, MsgID asc limit ?, ?";

struct SearchCache;

// Search: the messages a search finds (search.h), newest first.
enum class ViewMode { None = 0, Contact = 1, Folder = 2, Search = 3 };

// What the pane shows: a contact's conversation or a folder.
struct PaneSelection {
    PaneSelection() = default;
    PaneSelection(ViewMode m, std::string address, std::string pattern)
        : mode(m), contactAddress(std::move(address)), folderPattern(std::move(pattern)) {}
    explicit PaneSelection(SearchRequest request)
        : mode(ViewMode::Search), search(std::move(request)) {}

    ViewMode mode = ViewMode::None;
    std::string contactAddress;
    std::string folderPattern;  // "Draft%", "Inbox%", "Outbox%", "Sentedbox%", "Wastebox%"
    SearchRequest search;
    // The search as read once (made at the first count when not given), shared by its counts
    // and pages.
    mutable std::shared_ptr<const PreparedSearch> prepared;
    // The search's count as last taken, so that the pages near the oldest end are read from
    // there; -1 until counted.
    mutable int32_t searchTotal = -1;
    // Whether that count may be out of date (search_run.h: kSearchMayBeStale).
    mutable bool searchStale = false;
    // The matches a search of many people gathered, for the pages that follow (search_run.h).
    mutable std::shared_ptr<SearchCache> searchCache;
};

struct PageState {
    int32_t pageCount = 0;
    int32_t currentPage = 0;  // 1-based; 0 when there is none
    friend bool operator==(const PageState&, const PageState&) = default;
};

// Pages for a message count: rounded up, 0 messages give 0 pages.
int32_t PageCountFor(int32_t messages);
// Page 1 of the new count (0 when there are no pages).
PageState FirstPageState(int32_t messages);
// Keeps the current page where possible: 0 without pages, 1 when it was 0, the last page when
// it was beyond it.
PageState RefreshedPageState(PageState old, int32_t messages);

// The selection's count through SqliteQueryInt (0 value, 1 none, -1 failure).
int CountSelection(CSqliteDb& db, const PaneSelection& selection, int32_t& count);

// ShowFirstPage / RefreshPage: recount and set the state. With no mode nothing happens. A failed
// count leaves the state alone and gives the error text alone.
std::optional<Outcome> ShowFirstPage(CSqliteDb& db, const PaneSelection& selection,
                                     PageState& state);
std::optional<Outcome> RefreshPage(CSqliteDb& db, const PaneSelection& selection,
                                   PageState& state);

// The texts of one message as the pane shows them.
struct MessageTexts {
    std::string sender;      // SenderLabel (name_labels.h); empty without an address
    std::string recipients;  // RecipientLabel of each, joined by ";"
    std::string time;        // local delivery time; empty without one
    bool sent = false;       // the folder begins with "Sentedbox"
};

std::string SenderText(const CSmsRec& rec);
std::string RecipientsText(const CSmsRecRecipients& recipients);
std::string TimeText(const CSmsRec& rec);
bool IsSent(const CSmsRec& rec);
// The recipients text from the database; empty when the query fails (nothing reported).
MessageTexts TextsOf(CSqliteDb& db, const CSmsRec& rec);

struct PageMessage {
    CSmsRec rec;
    MessageTexts texts;
    // Search results: the text with the matched words between kMarkStart and kMarkEnd; empty
    // without a match in the text.
    std::string marked;
};

// The rows of the current page in the page query's order, or the error text alone.
struct PageLoad {
    std::optional<Outcome> failure;
    std::vector<PageMessage> messages;
};
PageLoad LoadPage(CSqliteDb& db, const PaneSelection& selection, const PageState& state);

// One row of the list: Sender, Recipients, Time, MsgID, Content. In contact mode a sent
// message has no sender cell and a received one no recipients cell.
struct ListRow {
    std::string sender, recipients, time, msgId, content;
};
ListRow MakeListRow(ViewMode mode, const PageMessage& message);

}  // namespace parvox
