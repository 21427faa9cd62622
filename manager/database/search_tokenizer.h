// The tokenizer of the search index ("parvox"): SQLite's unicode61 word rules (letters and digits,
// letter case aside, accents removed) over the texts as the code page they are stored in spells
// them. The database holds texts as bytes of the code page, so the tokenizer decodes them first,
// then folds every Latin letter to its plain spelling (Latin-ASCII: "ł" and "Ł" as "l", "ø" as
// "o", "ß" as "ss", "æ" as "ae"), so that a windows-1252 archive finds "zoe" in "Zoë" as a UTF-8
// one does. Token positions are reported in the stored bytes, so marks fall on the right bytes
// whatever the fold did to the length.
//
// The index records the code page it was made for in its declaration (SearchTokenizeOption); a
// database opened with another code page gets its index made again. Every connection that reads
// or writes the index registers the tokenizer first (RegisterSearchTokenizer); other programs'
// connections never touch the index (the triggers only record changes), so they need nothing.
// Thread-safe: the fold table is built once, each tokenizer instance is used by one connection.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace parvox {

// The canonical name of the code page in force, as the index records it.
std::string SearchCodePage();

// The tokenize option of an FTS5 table over texts of the code page: tokenize="parvox 'NAME'".
std::string SearchTokenizeOption(const std::string& codePage);

// Registers the tokenizer on the connection unless it is there already. False when SQLite has
// no FTS5.
bool RegisterSearchTokenizer(sqlite3* connection);

// Where the character holding byte `at` of a text (in the code page in force) begins, so that a
// text cut there never splits a character; `at` itself at or beyond the end.
size_t CharStartAt(std::string_view text, size_t at);

// The plain spelling the index gives a character: the Latin letters with diacritics, strokes,
// hooks and ligatures in ASCII letters; any other character (and a plain one) as it is.
std::u32string FoldForSearch(char32_t c);

}  // namespace parvox
