// The words of a printed or saved document, the same in the PDF, on paper and in the web page:
// the title block, the day separators, each message's heading, the page footer, the default
// file name, and which parts of a text are plain http/https links. Pure functions over UTF-8
// (code page texts are converted by the callers' DocumentText); no Qt.
#pragma once

#include "manager/formats/document_reader.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// A text of the database (code page bytes) as UTF-8 for a document: every character kept, the
// control characters that no page shows (all but tab and line feed) dropped, CR LF and a lone
// CR made line feeds.
std::string DocumentText(std::string_view ansi);

// What the document is, as its title: "Conversation with Ann, Bob (+49170123)",
// "Folder Inbox and its subfolders", "Search for “birthday”", "All messages". `names` are a conversation's
// contact names (UTF-8); the selection's texts are in the code page.
std::string DocumentTitle(const DocumentSelection& selection,
                          const std::vector<std::string>& names);

// The days: "All days (2009-05-01 to 2010-02-03)", "2009-05-01 to 2009-06-01",
// "From 2009-05-01", "Up to 2009-06-01"; `first` and `last` are the days the messages span.
std::string DayRangeText(const DocumentSelection& selection, const std::string& first,
                         const std::string& last);

// "0 messages", "1 message", "12,345 messages".
std::string MessageCountText(uint64_t count);

// "Made on 2026-12-18 at 08:30 by Parvox Manager 2.1.0" (local time).
std::string MadeByText(std::time_t now, std::string_view program);

// The day separator for a delivery day "YYYY-MM-DD": "Friday, 1 May 2009"; for an empty day
// (messages without a delivery time) "No delivery time".
std::string DayHeading(const std::string& day);
// The day of a message: the first ten characters of its local delivery time text, or empty.
std::string DayOf(const std::string& timeText);

// "Page 3 of 41".
std::string PageFooter(int page, int pages);

// The heading of one message, in three parts so a page can set them apart:
//   direction: "Received" or "Sent";
//   time: the local delivery time "2009-05-01 10:30:00", or "no delivery time";
//   people: who sent it or whom it went to ("from Ann <+49170123>", "to Bob <+1555>; ...") and,
//   in search results and a document of all messages, the folder ("in Inbox\Family"); in a
//   conversation the contact is the whole document's, so only the people besides it are named.
struct MessageHeading {
    std::string direction, time, people;
};
MessageHeading HeadingOf(const DocumentMessage& message, DocumentKind kind);

// The name a Save dialog offers: the contact (names and address), the folder or the search
// words, then the days ("2009-05-01 to 2009-06-01", or the days the messages span), made safe
// for every file system ("/\\:*?\"<>|" and control characters become "_", at most 120 bytes),
// then the extension (".pdf", ".html").
std::string DefaultDocumentName(const DocumentSelection& selection,
                                const std::vector<std::string>& names, const std::string& first,
                                const std::string& last, std::string_view extension);

// A text cut into plain stretches and links. Only "http://" and "https://" followed by a host
// become links; anything else that looks like an address (javascript:, data:, www. without a
// scheme, a phone number) stays text. Punctuation that ends a sentence is not part of a link.
struct TextRun {
    std::string text;
    bool link = false;
};
std::vector<TextRun> SplitLinks(std::string_view utf8);

}  // namespace parvox
