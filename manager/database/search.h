// Finding messages through the full-text index (search_index.h): the rules of a query, its count
// and its pages (newest first), and the matched words marked in the texts of a page.
//
// A query is words and "phrases in double quotes". Every word and phrase must occur (in the
// text, in the names of an MMS's attachments, or in the sender's or a recipient's name or
// address); a word matches as the start of a word (`birth` finds "birthday"), letter case and
// accents aside (`zoe` finds "Zoë", `grusse` "Grüße", `lodz` "Łódź"), in any code page; digits
// match anywhere inside a phone number (`364364` finds +491760364364). A word that matches a
// name the database knows for an address matches every message of that address, sent and
// received, whatever name its rows carry (`zoe` finds Zoë Martin's messages stored without her
// name). The words reach the index as a bound parameter, never as SQL.
//
// A query is read once (PrepareSearch, no database needed: the window does it on its search
// worker) and then counted and paged as often as needed. Counting and paging only read: the
// changes the index has not taken in yet are read beside it (search_run.h).
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace parvox {

// What narrows a search. Empty members narrow nothing.
struct SearchFilter {
    std::string folderKey;  // "Draft", "Inbox", "Outbox", "Sentedbox", "Wastebox": with subfolders
    std::string contact;    // an address: messages it sent or that went to it
    std::string from, to;   // delivery days "YYYY-MM-DD", both included
    friend bool operator==(const SearchFilter&, const SearchFilter&) = default;
};

// A search as the user gave it: the words in the code page's bytes, and the filter.
struct SearchRequest {
    std::string text;
    SearchFilter filter;
    friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

// One word or phrase of a query, folded as the index spells it.
struct SearchTerm {
    std::string text;
    bool phrase = false;
    friend bool operator==(const SearchTerm&, const SearchTerm&) = default;
};

// The most a query may hold: characters of its text, and words (those inside phrases too). A
// longer one is refused with its reason, never cut.
inline constexpr size_t kMaxSearchChars = 1000;
inline constexpr size_t kMaxSearchWords = 100;

// Splits a query into its words and phrases. Nothing but the reason when it cannot be read (a
// double quote without its closing one, no word at all, more than the limits above).
std::variant<std::vector<SearchTerm>, std::string> SplitSearchText(const std::string& text);

// The index's query for terms: each word a prefix, each phrase exact, all of them required.
std::string MatchExpression(const std::vector<SearchTerm>& terms);

// The reason a filter cannot be used (an unknown folder key, a date that is no day), or nothing.
std::optional<std::string> FilterProblem(const SearchFilter& filter);
// The reason a day filter's text is no day ("YYYY-MM-DD" of a calendar day from 1601 on), or
// nothing; an empty text narrows nothing and is fine.
std::optional<std::string> DayProblem(const std::string& day);

// A query ready for the index: the match expression and the filter, or the reason it cannot run
// (the text above, or words without a letter or digit, such as "--" or an emoji alone). Made
// once per query and shared read-only by the counts and pages that follow.
struct PreparedSearch {
    std::string match;                    // the terms in the texts alone
    std::vector<std::string> terms;       // each term's expression over the stored bytes
    std::vector<std::string> indexTerms;  // the same as the index holds words: folded, UTF-8
    SearchFilter filter;
};
std::variant<PreparedSearch, std::string> PrepareSearch(const SearchRequest& request);

// The number of messages the search finds: 0 with the count, -1 on a failure with the reason in
// the connection's last error (a reason meant for the user, never an SQL text). Prepares the
// request first; search_run.h counts a prepared one.
int CountSearch(CSqliteDb& db, const SearchRequest& request, int32_t& count);

// The SMSMsg rows of one page, newest first (by delivery time, then key): `limit` rows after
// `offset`. `total` is the search's count when known (-1 otherwise): the second half of the
// results is then read from the oldest end. Nothing on a failure (the reason as for the count).
std::unique_ptr<CSqliteList> SearchPageRows(CSqliteDb& db, const SearchRequest& request,
                                            int32_t offset, int32_t limit, int32_t total = -1);

// Marks for each text the words that the search's terms match, between kMarkStart and kMarkEnd;
// an empty string for a text without a match, or one that holds either byte itself.
inline constexpr char kMarkStart = '\x01';
inline constexpr char kMarkEnd = '\x02';
std::vector<std::string> MarkMatches(const SearchRequest& request,
                                     const std::vector<std::string>& texts);
std::vector<std::string> MarkPreparedMatches(const PreparedSearch& prepared,
                                             const std::vector<std::string_view>& texts);

// A stretch of a marked text around its first mark, about `width` bytes, cut at spaces, with
// "..." where it was cut; line breaks become spaces. A text without a mark gives its start. A
// word that runs on (a text without spaces) is cut inside, at a character's start: the stretch
// never holds more than 4 * width bytes of the text, however long the text is.
std::string SnippetOf(const std::string& text, size_t width = 80);
// The same for a text in UTF-8 whatever the code page (a text already converted for output).
std::string Utf8SnippetOf(const std::string& utf8, size_t width = 80);

// The text when the index cannot read a query (a failure that is no other reason).
inline constexpr const char* kSearchUnreadable = "The search words could not be read by the index.";

// The text when the database has no search index (it could not be built, e.g. read-only).
inline constexpr const char* kNoSearchIndex =
    "The message database has no search index yet; it is built when the database is opened "
    "by a program that can write to it.";

}  // namespace parvox
