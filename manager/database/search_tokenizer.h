// How the search reads texts: the database holds them as bytes of the code page, so they are
// decoded first, then every Latin letter is folded to its plain spelling (Latin-ASCII: "ł" and
// "Ł" as "l", "ø" as "o", "ß" as "ss", "æ" as "ae"), so that a windows-1252 archive finds "zoe"
// in "Zoë" as a UTF-8 one does. SQLite's unicode61 word rules (letters and digits, letter case
// aside, remaining accents removed) then make the words.
//
// Two ways to the same words: the SQL function pvx_search_fold(text[, utf8]) gives the folded
// text in UTF-8 (with a second text, one in UTF-8 already, such as attachments' names, folded
// after it), which this program hands to the index's plain unicode61 tables whenever it writes them
// (so the file keeps nothing another program's SQLite cannot open); the tokenizer "parvox" reads
// the stored bytes directly and reports each word's position in them, for the private scratch
// indexes that mark matches. Both use the code page in force; the index's view records the code
// page its entries were made for, and a database opened with another one gets its index made
// again. Thread-safe: the fold table is built once; each connection registers its own.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace parvox {

// The canonical name of the code page in force, as the index records it.
std::string SearchCodePage();

// The tokenize option of an FTS5 table over texts of the code page: tokenize="parvox 'NAME'".
std::string SearchTokenizeOption(const std::string& codePage);

// Registers pvx_search_fold and the tokenizer on the connection unless they are there already.
// False when SQLite has no FTS5.
bool RegisterSearchFunctions(sqlite3* connection);

// A text of the code page in force as the index takes it: decoded, folded, in UTF-8.
std::string SearchFoldText(std::string_view text);
// The same for a text in UTF-8 whatever the code page (the names of MMS attachments).
std::string SearchFoldUtf8(std::string_view utf8);

// Where the character holding byte `at` of a text (in the code page in force) begins, so that a
// text cut there never splits a character; `at` itself at or beyond the end.
size_t CharStartAt(std::string_view text, size_t at);

// The plain spelling the index gives a character: the Latin letters with diacritics, strokes,
// hooks and ligatures in ASCII letters; any other character (and a plain one) as it is.
std::u32string FoldForSearch(char32_t c);

}  // namespace parvox
