/*
 * Makes stored text in any code page searchable by plain Latin letters, through an FTS5 tokenizer
 * and an SQL function that fold alike. Text runs through a Decoder to code points, each accented
 * or special Latin letter is replaced by its ASCII spelling, and the result, now UTF-8, goes to
 * FTS5's own unicode61 for splitting into words. The tokenizer reports the words at their
 * positions in the stored bytes, so that marks land on the original text. RegisterSearchFunctions
 * has to run on a connection before a table with SearchTokenizeOption is created or used there.
 * The fold table is shared by all threads, while decoders hold state and belong to one thread or
 * one tokenizer.
 */
#include "manager/database/search_tokenizer.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <sqlite3.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace parvox {
namespace {

// SearchTokenizeOption writes this name into the table's definition, so a table that exists
// already can be opened only while a tokenizer of the same name is registered.
constexpr const char* kTokenizerName = "parvox";

// Latin letters with a diacritic, a stroke, a hook or a tail that ICU's Latin-ASCII transform
// leaves as they are, and their plain letters.
constexpr std::pair<char32_t, char> kBeyondLatinAscii[] = {
    {0x019F, 'O'}, {0x0220, 'N'}, {0x024B, 'q'},  {0xA78E, 'l'},  {0xA794, 'c'},  {0xA795, 'h'},
    {0xA796, 'B'}, {0xA797, 'b'}, {0xA798, 'F'},  {0xA799, 'f'},  {0xA7AD, 'L'},  {0xA7B2, 'J'},
    {0xA7B8, 'U'}, {0xA7B9, 'u'}, {0xA7C4, 'C'},  {0xA7C5, 'S'},  {0xA7C6, 'Z'},  {0xA7C7, 'D'},
    {0xA7C8, 'd'}, {0xA7C9, 'S'}, {0xA7CA, 's'},  {0xAB34, 'e'},  {0xAB37, 'l'},  {0xAB38, 'l'},
    {0xAB39, 'l'}, {0xAB3A, 'm'}, {0xAB3B, 'n'},  {0xAB49, 'r'},  {0xAB4E, 'u'},  {0xAB52, 'u'},
    {0xAB56, 'x'}, {0xAB57, 'x'}, {0xAB58, 'x'},  {0xAB59, 'x'},  {0xAB5A, 'y'},  {0x1DF09, 't'},
    {0x1DF11, 'l'}, {0x1DF13, 'l'}, {0x1DF16, 'r'}, {0x1DF1A, 'i'}, {0x1DF1B, 'o'}, {0x1DF1D, 'c'},
    {0x1DF1E, 's'}, {0x1DF25, 'd'}, {0x1DF26, 'l'}, {0x1DF27, 'n'}, {0x1DF28, 'r'}, {0x1DF29, 's'},
    {0x1DF2A, 't'},
};

using FoldTable = std::unordered_map<char32_t, std::u32string>;

// Every Latin letter beyond ASCII whose plain spelling is ASCII letters or digits, built once.
const FoldTable& Folds() {
    // Filled in three passes: ICU's transform, the list above, then the other case of each letter
    // found. The later passes use try_emplace, so an earlier spelling wins. Nothing changes the
    // table afterwards, which lets threads read it without a lock and lets FoldOf return pointers
    // into it.
    static const FoldTable table = [] {
        FoldTable t;
        UErrorCode status = U_ZERO_ERROR;
        // If ICU cannot make the transform, the loop below ends at once and only the list above
        // and its case partners are folded.
        const std::unique_ptr<icu::Transliterator> toAscii(
            icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
        constexpr UChar32 kLastLatin = 0x1FFFF;
        for (UChar32 c = 0x80; toAscii && U_SUCCESS(status) && c <= kLastLatin; ++c) {
            if (!u_isalpha(c)) continue;
            UErrorCode script = U_ZERO_ERROR;
            // Letters of other scripts keep their own form, whatever the transform would do with
            // them.
            if (uscript_getScript(c, &script) != USCRIPT_LATIN) continue;
            icu::UnicodeString s(c);
            toAscii->transliterate(s);
            std::u32string plain;
            for (int32_t i = 0; i < s.length(); ++i) {
                const char16_t u = s[i];
                const bool alnum = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                                   (u >= u'0' && u <= u'9');
                // One character that is not an ASCII letter or digit drops the whole spelling. A
                // letter the transform leaves unchanged falls out here too, while ß gives "ss" and
                // stays.
                if (!alnum) {
                    plain.clear();
                    break;
                }
                plain += static_cast<char32_t>(u);
            }
            if (!plain.empty()) t.emplace(static_cast<char32_t>(c), std::move(plain));
        }
        for (const auto& [c, base] : kBeyondLatinAscii)
            t.try_emplace(c, std::u32string(1, static_cast<char32_t>(base)));
        // A letter's other case reads as it does, whatever its name says (ɵ is Ɵ's small letter).
        std::vector<std::pair<char32_t, std::u32string>> partners;
        // The partners are collected apart because inserting into the map while walking it could
        // rehash it and invalidate the iterator. ASCII partners are left out: the capital of ı
        // (U+0131) is plain I, which needs no entry.
        for (const auto& [c, plain] : t)
            for (const UChar32 other : {u_toupper(static_cast<UChar32>(c)),
                                        u_tolower(static_cast<UChar32>(c))})
                if (other >= 0x80 && other != static_cast<UChar32>(c))
                    partners.emplace_back(static_cast<char32_t>(other), plain);
        for (auto& [c, plain] : partners) t.try_emplace(c, std::move(plain));
        return t;
    }();
    return table;
}

// The plain spelling of a character, or nothing when it is its own.
const std::u32string* FoldOf(char32_t c) {
    // Returning early for ASCII also spares building the table when a text never needs it.
    if (c < 0x80) return nullptr;
    const FoldTable& folds = Folds();
    const auto it = folds.find(c);
    return it == folds.end() ? nullptr : &it->second;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Gives null for a name ICU does not know; Decoder then reads UTF-8, and SearchCodePage keeps the
// name as it was given.
ConverterPtr OpenConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name.c_str(), &status));
    return U_SUCCESS(status) ? std::move(conv) : nullptr;
}

// Reads the characters of a text in one code page, each with the bytes it takes.
class Decoder {
public:
    // Chooses one of three ways to read: ICU's UTF-8 macro without a converter, a table of 256
    // characters for single-byte pages, or the converter itself, character by character, for the
    // rest.
    explicit Decoder(const std::string& codePage) : conv_(OpenConverter(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        if (!conv_ || ucnv_compareNames(ucnv_getName(conv_.get(), &status), "UTF-8") == 0) {
            kind_ = Kind::Utf8;  // also the fallback for a name ICU does not know
            conv_.reset();
            return;
        }
        if (ucnv_getMaxCharSize(conv_.get()) > 1) {
            kind_ = Kind::Multi;
            return;
        }
        kind_ = Kind::Single;
        // Each byte is decoded once here, so that Next is a mere array lookup. A byte that does
        // not give exactly one UTF-16 unit reads as U+FFFD.
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar out[2] = {0, 0};
            status = U_ZERO_ERROR;
            const int32_t n = ucnv_toUChars(conv_.get(), out, 2, &byte, 1, &status);
            single_[static_cast<size_t>(b)] = U_SUCCESS(status) && n == 1 ? out[0] : 0xFFFD;
        }
    }

    // The character at `at` (its code point; `at` moves past its bytes).
    char32_t Next(const char* text, int32_t n, int32_t& at) {
        // The caller must make sure that `at` is below `n`; no branch checks it first.
        switch (kind_) {
            case Kind::Utf8: {
                UChar32 c = 0;
                // A malformed sequence gives U+FFFD and still moves `at` forward.
                U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(text), at, n, c);
                return static_cast<char32_t>(c);
            }
            case Kind::Single: return single_[static_cast<unsigned char>(text[at++])];
            case Kind::Multi: break;
        }
        const char* from = text + at;
        UErrorCode status = U_ZERO_ERROR;
        const UChar32 c = ucnv_getNextUChar(conv_.get(), &from, text + n, &status);
        const int32_t used = static_cast<int32_t>(from - (text + at));
        // At least one byte is always consumed, even when the converter reports none; otherwise
        // the loops that run until `at` reaches the end would never finish.
        at += used > 0 ? used : 1;
        return U_SUCCESS(status) && c >= 0 ? static_cast<char32_t>(c) : 0xFFFD;
    }
    // Drops whatever state the converter kept from the last text, so one that ended in the middle
    // of a character cannot affect the next.
    void Reset() {
        if (conv_) ucnv_reset(conv_.get());
    }

    // Finds the first byte of the character that covers `at`, so a text can be cut there without
    // splitting it. A position at or past the end comes back unchanged.
    size_t CharStartAt(std::string_view text, size_t at) {
        if (at >= text.size()) return at;
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
        switch (kind_) {
            case Kind::Utf8:
                // A UTF-8 character has at most three continuation bytes. In the bytes 61 C3 A9,
                // position 2 steps back once to C3 and gives 1.
                for (int back = 0; back < 3 && at > 0 && (byte(at) & 0xC0) == 0x80; ++back) --at;
                return at;
            case Kind::Single: return at;
            case Kind::Multi: break;
        }
        // In the double-byte code pages a byte below 0x40 is a character of its own, never a
        // second byte: the characters are read from just after the last one.
        size_t from = at;
        while (from > 0 && byte(from - 1) >= 0x40) --from;
        Reset();
        const auto n = static_cast<int32_t>(text.size());
        int32_t next = static_cast<int32_t>(from);
        size_t start = from;
        // Reads forward until a character ends beyond `at`. With the bytes 41 20 81 41 and `at` 3,
        // in a page where 81 41 is one character, the scan back stops after 20, so reading starts
        // at 2, takes both bytes and returns 2.
        while (static_cast<size_t>(next) <= at) {
            start = static_cast<size_t>(next);
            Next(text.data(), n, next);
        }
        return start;
    }

private:
    enum class Kind { Utf8, Single, Multi };
    Kind kind_ = Kind::Utf8;
    ConverterPtr conv_;
    std::array<char32_t, 256> single_{};
};

// One tokenizer of an index: unicode61 over the decoded, folded text.
struct Instance {
    explicit Instance(const std::string& codePage) : decoder(codePage) {}
    // unicode61's functions and the tokenizer they created; Delete has to release innerTok through
    // them before the Instance goes.
    fts5_tokenizer inner{};
    Fts5Tokenizer* innerTok = nullptr;
    Decoder decoder;
    // A piece of the text as unicode61 reads it, and for each of its bytes the stored bytes of
    // the character it comes from.
    std::string piece;
    // Both run parallel to piece, one entry for each of its bytes; ends holds the position just
    // after the character.
    std::vector<int32_t> starts, ends;
};

// Hands unicode61's tokens on with the stored bytes' positions.
struct Forward {
    void* ctx;
    int (*xToken)(void*, int, const char*, int, int, int);
    const Instance* inst;
};

// Maps a token's range in the piece to stored bytes. `end` is exclusive, so the last byte is
// looked up at end - 1. "Straße" in a single-byte page is 6 bytes and becomes the 7 of "Strasse":
// the token 0 to 7 maps to starts[0] = 0 and ends[6] = 6.
int ForwardToken(void* p, int flags, const char* token, int nToken, int start, int end) {
    const auto* f = static_cast<const Forward*>(p);
    const int32_t from = f->inst->starts[static_cast<size_t>(start)];
    const int32_t to = end > start ? f->inst->ends[static_cast<size_t>(end - 1)] : from;
    return f->xToken(f->ctx, flags, token, nToken, from, to);
}

// unicode61, with the options given in Create, takes none of these characters into a word, so a
// text can be cut after one without splitting a word.
bool IsAsciiSeparator(char32_t c) {
    return c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

// FTS5 calls this for each table using the tokenizer. `api` is the pointer RegisterSearchFunctions
// passed as user data, and args[0] is the code page from SearchTokenizeOption. On success FTS5
// holds the Instance until it calls Delete; on failure it is freed here.
int Create(void* api, const char** args, int nArgs, Fts5Tokenizer** out) {
    auto* fts5 = static_cast<fts5_api*>(api);
    void* unicodeData = nullptr;
    fts5_tokenizer unicode61{};
    if (fts5->xFindTokenizer(fts5, "unicode61", &unicodeData, &unicode61) != SQLITE_OK)
        return SQLITE_ERROR;
    auto inst = std::make_unique<Instance>(nArgs > 0 ? args[0] : "UTF-8");
    const char* innerArgs[] = {"remove_diacritics", "2"};
    const int rc = unicode61.xCreate(unicodeData, innerArgs, 2, &inst->innerTok);
    if (rc != SQLITE_OK) return rc;
    inst->inner = unicode61;
    *out = reinterpret_cast<Fts5Tokenizer*>(inst.release());
    return SQLITE_OK;
}

void Delete(Fts5Tokenizer* tok) {
    std::unique_ptr<Instance> inst(reinterpret_cast<Instance*>(tok));
    inst->inner.xDelete(inst->innerTok);
}

// Bytes of the stored text handed to unicode61 at a time (cut where a separator stands), so a
// text of megabytes never needs its whole decoded copy.
constexpr int32_t kPieceBytes = 64 * 1024;

// Decodes and folds the text piece by piece, and lets unicode61 split each piece. `at` runs on
// through the whole text, so the positions recorded for later pieces are still counted from its
// start.
int Tokenize(Fts5Tokenizer* tok, void* ctx, int flags, const char* text, int n,
             int (*xToken)(void*, int, const char*, int, int, int)) {
    auto* inst = reinterpret_cast<Instance*>(tok);
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    // Plain ASCII reads the same in every code page the program accepts, and folds to itself.
    if (ascii) return inst->inner.xTokenize(inst->innerTok, ctx, flags, text, n, xToken);

    // Done once for each text, not for each piece: the decoder carries on where the previous piece
    // stopped.
    inst->decoder.Reset();
    Forward forward{ctx, xToken, inst};
    int32_t at = 0;
    while (at < n) {
        inst->piece.clear();
        inst->starts.clear();
        inst->ends.clear();
        const int32_t pieceStart = at;
        while (at < n) {
            const int32_t from = at;
            const char32_t c = inst->decoder.Next(text, n, at);
            const size_t before = inst->piece.size();
            if (const std::u32string* plain = FoldOf(c))
                for (char32_t p : *plain) AppendUtf8(inst->piece, p);
            else
                AppendUtf8(inst->piece, c);
            // Every byte a character produced gets the same stored range: a ß stored as the one
            // byte at 4 adds "ss", with starts 4, 4 and ends 5, 5.
            inst->starts.insert(inst->starts.end(), inst->piece.size() - before, from);
            inst->ends.insert(inst->ends.end(), inst->piece.size() - before, at);
            // A piece ends at the first ASCII separator once 65536 stored bytes are read. Without
            // one it ends at 131072 in any case, which keeps memory bounded but splits a word that
            // stands there.
            if (at - pieceStart >= kPieceBytes && (IsAsciiSeparator(c) || at - pieceStart >= 2 * kPieceBytes))
                break;
        }
        const int rc = inst->inner.xTokenize(inst->innerTok, &forward, flags, inst->piece.data(),
                                             static_cast<int>(inst->piece.size()), ForwardToken);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// The decoder of the code page in force, one per thread.
Decoder& DecoderInForce() {
    // Opening a converter and filling its table is costly, so the decoder is kept until the code
    // page's name changes. That change destroys the old one: a reference must not be kept across
    // calls.
    thread_local std::string name;
    thread_local std::unique_ptr<Decoder> decoder;
    const std::string now = CurrentCodePage();
    if (!decoder || name != now) {
        decoder = std::make_unique<Decoder>(now);
        name = now;
    }
    return *decoder;
}

// The view points into SQLite's value, so it is good only during the function call that received
// it. SQLite's text is fetched before its length, as the fetch may convert the value.
std::string_view TextOf(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string_view(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(value)));
}

// pvx_search_fold(text) and pvx_search_fold(text, utf8): the second text (the attachments'
// names) is UTF-8 whatever the code page, and follows the first after a space.
void FoldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A null first text gives null, even when there is a second one. A null or empty second text
    // adds nothing, not even the space.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string folded = SearchFoldText(TextOf(argv[0]));
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const std::string_view utf8 = TextOf(argv[1]);
        if (!utf8.empty()) folded += " " + SearchFoldUtf8(utf8);
    }
    // SQLite must copy the bytes (SQLITE_TRANSIENT), because `folded` dies on return.
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// FTS5 hands out its API only through SQL: the statement writes the pointer into the bound address
// of `api`, which SQLite accepts only under the type name "fts5_api_ptr". Null comes back when the
// connection has no FTS5.
fts5_api* Fts5Of(sqlite3* connection) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return api;
}

}  // namespace

// Gives ICU's canonical name, so that aliases such as "utf8" and "UTF-8" end up as one string.
// ScratchIndex compares these strings to find a spare, and the tokenizer option carries them. The
// last answer is kept for each thread.
std::string SearchCodePage() {
    thread_local std::string lastName, lastCanonical;
    const std::string name = CurrentCodePage();
    // The check for an empty answer keeps the first call, when nothing is stored yet, from passing
    // as a hit.
    if (name == lastName && !lastCanonical.empty()) return lastCanonical;
    const ConverterPtr conv = OpenConverter(name);
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = conv ? ucnv_getName(conv.get(), &status) : nullptr;
    lastName = name;
    lastCanonical = U_SUCCESS(status) && canonical ? std::string(canonical) : name;
    return lastCanonical;
}

// For UTF-8 this gives tokenize="parvox 'UTF-8'". The name goes in as it is, so it must hold no
// quotes. The table keeps this code page even when another comes into force later.
std::string SearchTokenizeOption(const std::string& codePage) {
    // FTS5 reads the tokenizer's arguments as bare words or single-quoted literals.
    return std::string("tokenize=\"") + kTokenizerName + " '" + codePage + "'\"";
}

bool RegisterSearchFunctions(sqlite3* connection) {
    if (!connection) return false;
    fts5_api* api = Fts5Of(connection);
    if (!api) return false;
    void* data = nullptr;
    fts5_tokenizer existing{};
    // Asking first makes repeated calls on one connection harmless: a tokenizer already there
    // counts as success.
    if (api->xFindTokenizer(api, kTokenizerName, &data, &existing) == SQLITE_OK) return true;
    fts5_tokenizer mine{Create, Delete, Tokenize};
    // SQLITE_DIRECTONLY keeps the function out of triggers, views and other parts of the schema;
    // only top-level SQL may call it.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    return api->xCreateTokenizer(api, kTokenizerName, api, &mine, nullptr) == SQLITE_OK &&
           sqlite3_create_function(connection, "pvx_search_fold", 1, kFlags, nullptr,
                                   FoldFunction, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(connection, "pvx_search_fold", 2, kFlags, nullptr,
                                   FoldFunction, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// Decodes and folds just as Tokenize does, and the two have to stay in step, or folded text would
// no longer agree with the indexed words. The result is UTF-8 whatever the code page, and letter
// case is kept: Ä becomes A, not a.
std::string FoldWith(Decoder& decoder, std::string_view text) {
    std::string out;
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(text);
    decoder.Reset();
    // Only a first guess: a single-byte Cyrillic text doubles in UTF-8, and the string then grows
    // by itself.
    out.reserve(text.size() + text.size() / 2);
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < n;) {
        const char32_t c = decoder.Next(text.data(), n, at);
        if (const std::u32string* plain = FoldOf(c))
            for (char32_t p : *plain) AppendUtf8(out, p);
        else
            AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::string SearchFoldText(std::string_view text) { return FoldWith(DecoderInForce(), text); }

std::string SearchFoldUtf8(std::string_view utf8) {
    thread_local Decoder decoder("UTF-8");
    return FoldWith(decoder, utf8);
}

// Opens a decoder on each call, unlike SearchFoldText, so a loop over many positions pays for that
// every time.
size_t CharStartAt(std::string_view text, size_t at) {
    Decoder decoder(SearchCodePage());
    return decoder.CharStartAt(text, at);
}

// Never empty: ß gives "ss", and a character without a plain spelling gives itself.
std::u32string FoldForSearch(char32_t c) {
    const std::u32string* plain = FoldOf(c);
    return plain ? *plain : std::u32string(1, c);
}

}  // namespace parvox
