/*
 * Turns a typed query into expressions for the full-text index, and marks and trims the matched
 * words in texts for display. A request has its filter checked, its text measured against the
 * limits and split into terms, and its wordless terms dropped with the help of a scratch index;
 * the result is a PreparedSearch or a reason to show the user. Marking fills a scratch index with
 * the texts and gathers the highlights of all terms into flags per byte, from which the marks are
 * written. The snippet functions then cut a stretch out of such a marked text. No state is kept
 * between calls.
 */
#include "manager/database/search.h"

#include "manager/database/search_scratch.h"
#include "manager/database/search_tokenizer.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>

namespace parvox {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Quoting makes the index read operators such as AND or * in a term as plain text; a double quote
// inside is doubled. The word birth becomes "birth"* and matches as a prefix, while a phrase goes
// without the star.
std::string TermExpression(const SearchTerm& term) {
    std::string quoted = "\"";
    for (char c : term.text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    return term.phrase ? quoted : quoted + "*";
}

// The shape is checked first, so std::stoi below sees digits only and cannot throw.
bool IsDay(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(5, 2)),
              day = std::stoi(s.substr(8, 2));
    if (year < 1601 || month < 1 || month > 12 || day < 1) return false;
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2008 are leap years, 1900 is not; only then does 2008-02-29 pass with 28 + 1 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

constexpr std::array<const char*, 5> kFolderKeys = {"Draft", "Inbox", "Outbox", "Sentedbox",
                                                    "Wastebox"};

// The characters of a text in the code page (a surrogate pair is one).
size_t CharacterCount(const std::string& text) {
    const std::u16string wide = AnsiToWide(text);
    return static_cast<size_t>(std::count_if(wide.begin(), wide.end(), [](char16_t u) {
        return u < 0xDC00 || u > 0xDFFF;
    }));
}

std::string WithThousands(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is still to come: 12345 gets one
        // before the 3, when three are left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Why a query is beyond the limits, or nothing.
std::optional<std::string> LimitProblem(const std::string& text) {
    // A text of no more bytes than the limit cannot hold more characters.
    if (text.size() > kMaxSearchChars) {
        const size_t chars = CharacterCount(text);
        if (chars > kMaxSearchChars)
            return "The search is too long (" + WithThousands(chars) + " characters): at most " +
                   WithThousands(kMaxSearchChars) + " characters are searched for.";
    }
    size_t words = 0;
    bool inWord = false;
    // A double quote separates words just as a space does, and words inside phrases count too: one
    // "two three" makes three.
    for (char c : text) {
        const bool part = !IsSpace(c) && c != '"';
        if (part && !inWord) ++words;
        inWord = part;
    }
    if (words > kMaxSearchWords)
        return "The search has too many words (" + WithThousands(words) + "): at most " +
               WithThousands(kMaxSearchWords) + " words are searched for.";
    return std::nullopt;
}

}  // namespace

// Reads the bytes once from left to right, collecting a word until a space, a quote or the end
// closes it. The limits are tested before anything is split.
std::variant<std::vector<SearchTerm>, std::string> SplitSearchText(const std::string& text) {
    if (auto problem = LimitProblem(text)) return *problem;
    std::vector<SearchTerm> terms;
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) terms.push_back({word, false});
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // A quote also ends the word before it, so ab"c d" gives the word ab and the phrase c
            // d.
            endWord();
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos)
                return std::string("The search has a double quote without its closing one.");
            std::string phrase = text.substr(i + 1, close - i - 1);
            for (char& p : phrase)
                if (IsSpace(p)) p = ' ';
            // A phrase of nothing but spaces, or an empty pair of quotes, is passed over without
            // an error; if no other term remains, the check at the end refuses the query.
            if (phrase.find_first_not_of(' ') != std::string::npos)
                terms.push_back({phrase, true});
            // Continues behind the closing quote, which would otherwise open a new phrase.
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

// No terms give an empty expression; PrepareSearch refuses such a query before it gets here.
std::string MatchExpression(const std::vector<SearchTerm>& terms) {
    std::string match;
    for (const SearchTerm& t : terms) match += (match.empty() ? "" : " AND ") + TermExpression(t);
    return match;
}

// Folder keys are compared exactly, so "inbox" is refused. The two days are checked one by one,
// not against each other: a start after the end is no problem here.
std::optional<std::string> FilterProblem(const SearchFilter& f) {
    if (!f.folderKey.empty() &&
        std::find_if(kFolderKeys.begin(), kFolderKeys.end(), [&](const char* k) {
            return f.folderKey == k;
        }) == kFolderKeys.end())
        return "Unknown folder key '" + f.folderKey +
               "': use Draft, Inbox, Outbox, Sentedbox or Wastebox.";
    for (const std::string* day : {&f.from, &f.to})
        if (auto problem = DayProblem(*day)) return problem;
    return std::nullopt;
}

std::optional<std::string> DayProblem(const std::string& day) {
    if (day.empty() || IsDay(day)) return std::nullopt;
    return "'" + day + "' is no day: write it as YYYY-MM-DD, e.g. 2009-06-01.";
}

// The first problem found is the one returned, the filter's before the text's.
std::variant<PreparedSearch, std::string> PrepareSearch(const SearchRequest& request) {
    if (auto problem = FilterProblem(request.filter)) return *problem;
    auto split = SplitSearchText(request.text);
    if (auto* reason = std::get_if<std::string>(&split)) return *reason;
    ScratchIndex scratch;
    if (!scratch.Ok()) return std::string(kSearchUnreadable);
    // A term without a single word (punctuation, an emoji alone) would match nothing at all and
    // take every other term with it: it is left out.
    PreparedSearch prepared;
    prepared.filter = request.filter;
    std::vector<SearchTerm> kept;
    for (const SearchTerm& t : std::get<std::vector<SearchTerm>>(split)) {
        // The term's own text is put in the scratch index and searched for as an exact phrase. If
        // it does not even find itself, the tokenizer saw no word in it.
        if (!scratch.Fill({t.text})) return std::string(kSearchUnreadable);
        if (scratch.Matches(TermExpression({t.text, true})).empty()) continue;
        kept.push_back(t);
        prepared.terms.push_back(TermExpression(t));
        // Only this spelling is folded; the one above keeps the stored bytes, which is what
        // MarkPreparedMatches needs to search unfolded texts.
        prepared.indexTerms.push_back(TermExpression({SearchFoldText(t.text), t.phrase}));
    }
    if (kept.empty())
        return std::string("Nothing to search for: the search needs a word of letters or digits.");
    prepared.match = MatchExpression(kept);
    return prepared;
}

std::vector<std::string> MarkMatches(const SearchRequest& request,
                                     const std::vector<std::string>& texts) {
    // A request that cannot be prepared yields one empty string per text, so the result still
    // lines up with the input.
    auto prepared = PrepareSearch(request);
    if (!std::holds_alternative<PreparedSearch>(prepared))
        return std::vector<std::string>(texts.size());
    return MarkPreparedMatches(std::get<PreparedSearch>(prepared),
                               std::vector<std::string_view>(texts.begin(), texts.end()));
}

// Each term is highlighted on its own, so a text that holds only some of the terms still gets
// those marked. The result has one entry per text, in the same order, also when the scratch index
// fails.
std::vector<std::string> MarkPreparedMatches(const PreparedSearch& prepared,
                                             const std::vector<std::string_view>& texts) {
    std::vector<std::string> marked(texts.size());
    ScratchIndex scratch;
    if (!scratch.Ok()) return marked;
    // The tokenizer reports the stored bytes' positions, so the highlighted text is the text.
    std::vector<std::string_view> indexed;
    indexed.reserve(texts.size());
    // A text that already holds a mark byte could not be told from a highlighted one. It goes in
    // as an empty text rather than being skipped, so the row numbers of the others stay in step.
    for (const std::string_view t : texts)
        indexed.push_back(t.find_first_of("\x01\x02") == std::string_view::npos ? t
                                                                                : std::string_view());
    if (!scratch.Fill(indexed)) return marked;
    // Which bytes of each text a term matches.
    std::vector<std::vector<bool>> hit(texts.size());
    for (const std::string& term : prepared.terms) {
        for (const auto& [rowid, text] : scratch.Highlight(term)) {
            // Row 1 is texts[0]. A rowid of 0 would wrap to a huge index, which the next line
            // drops.
            const size_t i = static_cast<size_t>(rowid - 1);
            if (i >= texts.size()) continue;
            // Flags are sized only for texts with a match; a vector left empty means no match
            // further down.
            hit[i].resize(texts[i].size());
            bool in = false;
            size_t at = 0;
            for (char c : text) {
                if (c == kMarkStart)
                    in = true;
                else if (c == kMarkEnd)
                    in = false;
                else if (at < hit[i].size()) {
                    // The position moves on for text bytes only, not for marks, so it stays an
                    // index into the original text.
                    if (in) hit[i][at] = true;
                    ++at;
                }
            }
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (hit[i].empty()) continue;
        std::string out;
        out.reserve(texts[i].size() + 16);
        bool in = false;
        for (size_t b = 0; b < texts[i].size(); ++b) {
            // A mark is written only where the flag changes, so overlapping or touching matches of
            // several terms merge into one pair. With b and c flagged, abcd becomes a, start, bc,
            // end, d.
            if (hit[i][b] != in) out += (in = hit[i][b]) ? kMarkStart : kMarkEnd;
            out += texts[i][b];
        }
        if (in) out += kMarkEnd;
        marked[i] = std::move(out);
    }
    return marked;
}

namespace {

// Where the character holding byte `at` of a UTF-8 text begins.
size_t Utf8CharStartAt(std::string_view text, size_t at) {
    // Bytes of the form 10xxxxxx continue a character. Three steps back are enough, as a UTF-8
    // character has at most four bytes; a position at the end of the text stays put.
    for (int back = 0; back < 3 && at > 0 && at < text.size() &&
                       (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
         ++back)
        --at;
    return at;
}

// Picks begin and end first, then copies that range, repairing the marks and adding the dots. The
// character finder is passed in because the text may be in the code page or in UTF-8.
std::string Snippet(const std::string& text, size_t width,
                    size_t (*charStart)(std::string_view, size_t)) {
    width = std::max<size_t>(width, 3);
    const auto space = [&](size_t i) { return IsSpace(text[i]); };
    // The last space in [from, to), or npos.
    const auto lastSpace = [&](size_t from, size_t to) {
        for (size_t i = to; i > from; --i)
            if (space(i - 1)) return i - 1;
        return std::string::npos;
    };
    const auto firstSpace = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (space(i)) return i;
        return std::string::npos;
    };
    const size_t mark = text.find(kMarkStart);
    size_t begin = 0;
    // With width 80, a mark at byte 200 gives want = 174; the last space from 94 to 174 decides
    // the start. A mark within the first 26 bytes keeps the text's beginning.
    if (mark != std::string::npos && mark > width / 3) {
        // Start at a word about a third of the width before the match; within a word that runs
        // on, at a character.
        const size_t want = mark - width / 3;
        const size_t s = lastSpace(want > width ? want - width : 0, want + 1);
        begin = s != std::string::npos ? s + 1 : charStart(text, want);
    }
    size_t end = text.size();
    if (end - begin > width) {
        // End at the first space after about `width` bytes; a word that runs on is cut.
        const size_t want = begin + width;
        // The search for a space runs from width to 3 * width bytes after begin; without one the
        // cut falls at that far end, moved back to a character's start.
        const size_t s = firstSpace(want, std::min(text.size(), want + 2 * width));
        end = s != std::string::npos ? s : charStart(text, std::min(text.size(), want + 2 * width));
    }
    while (end > begin && space(end - 1)) --end;
    // A cut inside a mark (a phrase spans its spaces) keeps the marks paired.
    bool in = false;
    if (begin > 0) {
        // The nearer of the last start and last end before the cut decides: a start with no end
        // after it means the stretch begins inside a mark, which is then opened anew.
        const size_t start = text.rfind(kMarkStart, begin - 1), stop = text.rfind(kMarkEnd, begin - 1);
        in = start != std::string::npos && (stop == std::string::npos || stop < start);
    }
    std::string out = begin > 0 ? "..." : "";
    if (in) out += kMarkStart;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == kMarkStart) in = true;
        if (c == kMarkEnd) in = false;
        out += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    // A mark still open at the cut is closed here, ahead of the dots.
    if (in) out += kMarkEnd;
    bool more = false;
    // A remainder of spaces alone does not count as cut text and gets no dots.
    for (size_t i = end; i < text.size() && !more; ++i) more = text[i] != ' ';
    if (more) out += "...";
    return out;
}

}  // namespace

std::string SnippetOf(const std::string& text, size_t width) {
    return Snippet(text, width, CharStartAt);
}

// Differs from SnippetOf only in how a character's start is found.
std::string Utf8SnippetOf(const std::string& utf8, size_t width) {
    return Snippet(utf8, width, Utf8CharStartAt);
}

}  // namespace parvox
