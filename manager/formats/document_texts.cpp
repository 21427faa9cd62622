/*
 * Turns a document's selection and its messages into the English words and the file name that go
 * with them. Database texts pass through DocumentText, which makes them UTF-8 and removes control
 * characters, before they are joined into titles, headings and names. DayOf and DayHeading work as
 * a pair: one cuts the day out of a heading's time, the other writes it in words, and an empty day
 * stands for messages without a time. SplitLinks expects text already converted but not yet
 * escaped for a page. Nothing is kept between calls, so their order is free.
 */
#include "manager/formats/document_texts.h"

#include "manager/database/pane.h"
#include "manager/database/tree.h"
#include "manager/formats/csv_export.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace parvox {
namespace {

// Indexed by tm_wday, which counts from Sunday as 0, so the order must stay.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
// Indexed by tm_mon, where January is 0.
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};

// "Ann <+49170123>", or the address alone when there is no other name.
std::string PersonText(const std::string& name, const std::string& address) {
    // Both are converted before they are compared, so a name that merely repeats the address is
    // not shown twice. With neither present the result is empty, which RecipientsOf and HeadingOf
    // test for.
    const std::string n = DocumentText(name), a = DocumentText(address);
    if (a.empty()) return n;
    if (n.empty() || n == a) return a;
    return n + " <" + a + ">";
}

std::string RecipientsOf(const CSmsRecRecipients& recipients) {
    std::string text;
    for (const CSmsRecRecipient& r : recipients) {
        const std::string one = PersonText(r.RecName, r.RecAddress);
        // Skipped before the separator is added, so a recipient without name and address leaves no
        // stray "; " in the list.
        if (one.empty()) continue;
        text += (text.empty() ? "" : "; ") + one;
    }
    return text;
}

// The match is exact. The result points into kFolders and is null for an unknown key, so callers
// must check it.
const FolderEntry* FolderOfKey(const std::string& key) {
    for (const FolderEntry& f : kFolders)
        if (key == f.key) return &f;
    return nullptr;
}

// Gives "name, name (address)", or the bare address when no names are known. Shared by the title
// and the default file name, so a change here shows in both.
std::string ContactText(const DocumentSelection& s, const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + DocumentText(n);
    const std::string address = DocumentText(s.contactAddress);
    return joined.empty() ? address : joined + " (" + address + ")";
}

std::string FolderLabel(const DocumentSelection& s) {
    const FolderEntry* f = FolderOfKey(s.folderKey);
    // An unknown key is shown as it stands instead of leaving a gap in the title.
    return f ? f->label : DocumentText(s.folderKey);
}

// Drops a broken character's start bytes at the end of a cut UTF-8 text.
void CutUtf8(std::string& text, size_t most) {
    if (text.size() <= most) return;
    // Looks at the first byte that would be cut off. If it continues a character, the cut moves
    // back to that character's first byte and the whole character goes: with most = 120 and a
    // three-byte character at 119 to 121, the text ends up 119 bytes long.
    size_t at = most;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    text.resize(at);
}

}  // namespace

std::string DocumentText(std::string_view ansi) {
    const std::string utf8 = AnsiToUtf8(ansi);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Works on the converted bytes. Every byte of a multi-byte UTF-8 character is 0x80 or
        // above, so the tests for control characters below cannot damage one.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r') {
            // "a\r\nb\rc" becomes "a\nb\nc": the line feed after a CR is skipped because the CR
            // has already produced one.
            out += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c >= 0x20 || c == '\n' || c == '\t') {
            if (c != 0x7F) out += static_cast<char>(c);
        }
    }
    return out;
}

std::string DocumentTitle(const DocumentSelection& s, const std::vector<std::string>& names) {
    switch (s.kind) {
        case DocumentKind::Conversation: return "Conversation with " + ContactText(s, names);
        case DocumentKind::Folder: return "Folder " + FolderLabel(s) + " and its subfolders";
        case DocumentKind::Search: {
            std::string title =
                "Search for \xE2\x80\x9C" + DocumentText(s.searchWords) + "\xE2\x80\x9D";
            // The folder and contact limits are added only when set, so a plain search keeps a
            // short title.
            if (!s.folderKey.empty()) title += " in " + FolderLabel(s);
            if (!s.contactAddress.empty())
                title += " from or to " + DocumentText(s.contactAddress);
            return title;
        }
        case DocumentKind::All: return "All messages";
    }
    return {};
}

std::string DayRangeText(const DocumentSelection& s, const std::string& first,
                         const std::string& last) {
    // Days the user chose come before the days the messages span; `first` and `last` count only
    // when both ends are open. An empty `first` means that no message has a day, so no span is
    // given.
    if (!s.from.empty() && !s.to.empty())
        return s.from == s.to ? "The day " + s.from : s.from + " to " + s.to;
    if (!s.from.empty()) return "From " + s.from;
    if (!s.to.empty()) return "Up to " + s.to;
    if (first.empty()) return "All days";
    return "All days (" + (first == last ? first : first + " to " + last) + ")";
}

std::string MessageCountText(uint64_t count) {
    std::string digits = std::to_string(count);
    // Sets commas from the right, so earlier insertions do not shift later positions. For 1234567,
    // at = 4 gives "1234,567", at = 1 gives "1,234,567", and -2 ends the loop. The index is signed
    // because it can fall below zero; stopping at 0 keeps "123" free of a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits + (count == 1 ? " message" : " messages");
}

std::string MadeByText(std::time_t now, std::string_view program) {
    std::tm local{};
    char when[40] = "";
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d at %H:%M", &local);
    return "Made on " + std::string(when) + " by " + std::string(program);
}

std::string DayOf(const std::string& timeText) {
    // Only the length and the two dashes are tested. That is enough to turn the heading's "no
    // delivery time" into an empty day, since its fifth character is no dash.
    if (timeText.size() < 10 || timeText[4] != '-' || timeText[7] != '-') return {};
    return timeText.substr(0, 10);
}

std::string DayHeading(const std::string& day) {
    if (day.empty()) return "No delivery time";
    std::tm t{};
    // struct tm counts years from 1900 and months from 0, so "2009-05-01" is stored as 109, 4 and
    // 1.
    t.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(day.substr(8, 2));
    t.tm_hour = 12;
    // timegm and gmtime_r both work in UTC, so the computer's time zone cannot move the heading to
    // a neighbouring day.
    const std::time_t noon = timegm(&t);  // normalises and fills the weekday
    std::tm u{};
    // The value -1 can only mean failure here, because a noon is never one second before the
    // epoch. The day is then shown in its numeric form.
    if (noon == static_cast<std::time_t>(-1) || !gmtime_r(&noon, &u) || t.tm_mon < 0 ||
        t.tm_mon > 11)
        return day;
    return std::string(kWeekdays[static_cast<size_t>(u.tm_wday)]) + ", " +
           std::to_string(u.tm_mday) + " " + kMonths[static_cast<size_t>(u.tm_mon)] + " " +
           std::to_string(u.tm_year + 1900);
}

std::string PageFooter(int page, int pages) {
    return "Page " + std::to_string(page) + " of " + std::to_string(pages);
}

MessageHeading HeadingOf(const DocumentMessage& m, DocumentKind kind) {
    MessageHeading h;
    h.direction = m.sent ? "Sent" : "Received";
    h.time = TimeText(m.rec);
    // This wording must not look like a date to DayOf, or such messages would lose their "No
    // delivery time" separator.
    if (h.time.empty()) h.time = "no delivery time";
    if (kind == DocumentKind::Conversation) {
        // The contact is the document's; a message to more people names them all.
        if (m.sent && m.recipients.size() > 1) h.people = "to " + RecipientsOf(m.recipients);
        return h;
    }
    // A sent message names its recipients, a received one its sender; when neither is known, no
    // "to" or "from" is written.
    const std::string who = m.sent ? RecipientsOf(m.recipients)
                                    : PersonText(m.rec.Sender, m.rec.SendAddress);
    if (!who.empty()) h.people = (m.sent ? "to " : "from ") + who;
    // These documents mix folders, so each message says where it lies; in a folder document the
    // title already does.
    if (kind == DocumentKind::Search || kind == DocumentKind::All) {
        const std::string folder = "in " + DocumentText(CsvFolder(m.rec.Folder));
        h.people = h.people.empty() ? folder : h.people + ", " + folder;
    }
    return h;
}

std::string DefaultDocumentName(const DocumentSelection& s, const std::vector<std::string>& names,
                                const std::string& first, const std::string& last,
                                std::string_view extension) {
    std::string name;
    switch (s.kind) {
        case DocumentKind::Conversation: name = ContactText(s, names); break;
        case DocumentKind::Folder: name = FolderLabel(s); break;
        case DocumentKind::Search: name = "Search " + DocumentText(s.searchWords); break;
        case DocumentKind::All: name = "Messages"; break;
    }
    // An open end is filled from the days the messages span. If either day is still empty, no days
    // are added to the name.
    const std::string from = s.from.empty() ? first : s.from;
    const std::string to = s.to.empty() ? last : s.to;
    if (!from.empty() && !to.empty()) name += " " + (from == to ? from : from + " to " + to);
    std::string safe;
    for (char c : name) {
        // Must be unsigned: where char is signed, the bytes of a non-ASCII letter would be
        // negative, fall below 0x20 and turn into "_".
        const unsigned char u = static_cast<unsigned char>(c);
        safe += (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) !=
                                               std::string_view::npos)
                    ? '_'
                    : c;
    }
    // The cut comes before the trimming, because it can itself leave a space or dot at the end.
    // The days stand last in the name, so an overlong contact or search text pushes them out
    // first. The extension is added later and is not part of the 120 bytes.
    CutUtf8(safe, 120);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
    // A leading dot would hide the file on Unix-like systems, and a leading dash can be taken for
    // an option on a command line.
    size_t lead = 0;
    while (lead < safe.size() && (safe[lead] == ' ' || safe[lead] == '.' || safe[lead] == '-'))
        ++lead;
    safe.erase(0, lead);
    // Reached when trimming leaves nothing.
    if (safe.empty()) safe = "Messages";
    return safe + std::string(extension);
}

// Put together again, the runs give exactly the input text; empty input gives no runs. `done`
// marks the end of what has already been put into runs, `at` the place being examined.
std::vector<TextRun> SplitLinks(std::string_view text) {
    std::vector<TextRun> runs;
    auto plain = [&](std::string_view part) {
        if (part.empty()) return;
        if (!runs.empty() && !runs.back().link) runs.back().text += part;
        else runs.push_back({std::string(part), false});
    };
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The prefix must be given in lower case, as only the text is lowered. `at` must not lie
    // beyond the end, or the subtraction would wrap.
    auto startsWith = [&](size_t at, std::string_view prefix) {
        if (text.size() - at < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (lower(text[at + i]) != prefix[i]) return false;
        return true;
    };
    size_t done = 0, at = 0;
    while (at < text.size()) {
        const bool wordStart =
            at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        size_t scheme = 0;
        if (wordStart && startsWith(at, "https://")) scheme = 8;
        else if (wordStart && startsWith(at, "http://")) scheme = 7;
        if (!scheme) {
            ++at;
            continue;
        }
        size_t end = at + scheme;
        while (end < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[end]);
            if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '`' ||
                c == '\\' || c == '{' || c == '}' || c == '|' || c == '^' || c >= 0x80)
                break;
            ++end;
        }
        // Sentence punctuation after an address, and a closing bracket it did not open.
        while (end > at + scheme) {
            const char c = text[end - 1];
            if (std::string_view(".,;:!?'*").find(c) != std::string_view::npos) {
                --end;
                continue;
            }
            if (c == ')') {
                const std::string_view link = text.substr(at, end - at);
                if (std::count(link.begin(), link.end(), '(') < std::count(link.begin(), link.end(), ')')) {
                    --end;
                    continue;
                }
            }
            break;
        }
        // A host begins with a letter or digit.
        if (end == at + scheme || !std::isalnum(static_cast<unsigned char>(text[at + scheme]))) {
            // Steps over the scheme only and leaves `done` alone, so these characters stay in the
            // surrounding plain text.
            at += scheme;
            continue;
        }
        plain(text.substr(done, at - done));
        runs.push_back({std::string(text.substr(at, end - at)), true});
        // Punctuation trimmed from the link lies after `end`, so it starts the next plain stretch.
        done = at = end;
    }
    plain(text.substr(done));
    return runs;
}

}  // namespace parvox
