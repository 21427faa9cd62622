/*
 * Converts text between UTF-16, UTF-8 and the byte code page in force, using ICU. That code page
 * is one program-wide name, set by SetCodePage or else worked out from the environment on first
 * use. Each conversion resolves the name and takes its thread's cached converter, while UTF-8 goes
 * through ICU's string functions without one. The counting overloads put a callback on that cached
 * converter, run the plain overload, which picks up the same converter, and then restore the old
 * callback.
 */
#include "platform/codepage.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <memory>
#include <mutex>

namespace parvox {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name.c_str(), &status));
    // ICU's warnings, such as an ambiguous alias, are not failures, and the converter is kept.
    if (U_FAILURE(status)) return nullptr;
    return conv;
}

std::mutex g_mutex;
std::string g_codePage;  // empty until resolved

std::string ResolvedCodePage() {
    std::lock_guard lock(g_mutex);
    // Runs with g_mutex held, and the mutex is not recursive: DefaultCodePageName and what it
    // calls must not ask for the current code page or set it. Once resolved, later changes to the
    // environment have no effect.
    if (g_codePage.empty()) g_codePage = DefaultCodePageName();
    return g_codePage;
}

// Opening a converter per call is measurable over a hundred thousand messages, so each thread
// keeps the one for the code page in force.
UConverter* CachedConverter(const std::string& name) {
    // A UConverter carries conversion state and cannot serve two threads at once, hence one per
    // thread. A code page set by another thread is noticed by the name comparison at the next
    // call. The returned pointer holds until this thread asks for a different name.
    thread_local std::string cachedName;
    thread_local ConverterPtr cached;
    if (!cached || cachedName != name) {
        cached = OpenConverter(name);
        cachedName = cached ? name : std::string();
    }
    return cached.get();
}

// Converters that keep state between characters, or whose units are wider than a byte: an
// ASCII byte in the file could then stand for something else.
bool IsStatefulOrWide(UConverterType type) {
    switch (type) {
        case UCNV_UTF16_BigEndian: case UCNV_UTF16_LittleEndian: case UCNV_UTF16:
        case UCNV_UTF32_BigEndian: case UCNV_UTF32_LittleEndian: case UCNV_UTF32:
        case UCNV_EBCDIC_STATEFUL: case UCNV_ISO_2022: case UCNV_HZ: case UCNV_UTF7:
        case UCNV_IMAP_MAILBOX: case UCNV_SCSU: case UCNV_BOCU1:
        case UCNV_LMBCS_1: case UCNV_LMBCS_2: case UCNV_LMBCS_3: case UCNV_LMBCS_4:
        case UCNV_LMBCS_5: case UCNV_LMBCS_6: case UCNV_LMBCS_8: case UCNV_LMBCS_11:
        case UCNV_LMBCS_16: case UCNV_LMBCS_17: case UCNV_LMBCS_18: case UCNV_LMBCS_19:
            return true;
        // Other types, among them single-byte, multi-byte and UTF-8 converters, still have to pass
        // MapsAsciiByteForByte.
        default:
            return false;
    }
}

// Tab, CR, LF and the printable ASCII range go through unchanged in both directions.
bool MapsAsciiByteForByte(UConverter* conv) {
    std::string ascii = "\t\n\r";
    // Space to tilde are 95 characters, 98 with the three controls before them.
    for (char c = 0x20; c < 0x7f; ++c) ascii += c;
    std::u16string wide(ascii.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(wide.data()),
                                    static_cast<int32_t>(wide.size()), ascii.data(),
                                    static_cast<int32_t>(ascii.size()), &status);
    // A count other than 98 means that some bytes were joined or split, even if no error was
    // reported.
    if (U_FAILURE(status) || n != static_cast<int32_t>(ascii.size())) return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (wide[i] != static_cast<char16_t>(ascii[i])) return false;
    ucnv_reset(conv);
    std::string back(ascii.size() * 4 + 8, '\0');
    status = U_ZERO_ERROR;
    const int32_t m = ucnv_fromUChars(conv, back.data(), static_cast<int32_t>(back.size()),
                                      reinterpret_cast<const UChar*>(wide.data()), n, &status);
    // Comparing the whole strings catches a different length as well as a different byte.
    return U_SUCCESS(status) && back.substr(0, static_cast<size_t>(std::max(m, 0))) == ascii;
}

bool IsUtf8Name(std::string_view name) {
    // The comparison ignores case, hyphens and underscores, so "utf8" and "UTF_8" match. It does
    // not resolve aliases: another name for UTF-8 goes through a converter.
    return ucnv_compareNames(std::string(name).c_str(), "UTF-8") == 0;
}

}  // namespace

// The environment variable wins if it names a usable code page; an unusable value is passed over
// without a message. Next comes the locale's character set, and last UTF-8.
std::string DefaultCodePageName() {
    if (const char* env = std::getenv("PARVOX_CODEPAGE");
        env && CheckCodePage(env) == CodePageCheck::Usable)
        return env;
    // Ask the locale named by the environment without disturbing the program's own locale.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string charset;
    if (loc != static_cast<locale_t>(0)) {
        // Copied before freelocale, because the text may belong to the locale object.
        if (const char* cs = nl_langinfo_l(CODESET, loc)) charset = cs;
        freelocale(loc);
    }
    // A plain "C" locale reports ASCII, which could hold no other letters; UTF-8 keeps the same
    // ASCII bytes and holds the rest.
    if (charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" ||
        charset == "US-ASCII" || CheckCodePage(charset) != CodePageCheck::Usable)
        return "UTF-8";
    return charset;
}

bool IsKnownCodePage(std::string_view name) {
    // Asks only whether ICU has a converter: UTF-16 is known here, yet CheckCodePage refuses it.
    if (name.empty()) return false;
    return OpenConverter(std::string(name)) != nullptr;
}

CodePageCheck CheckCodePage(std::string_view name) {
    if (name.empty()) return CodePageCheck::Unknown;
    // Opens a converter of its own, so the test leaves the thread's cached one alone. It takes no
    // lock either, which lets ResolvedCodePage get here while holding g_mutex.
    ConverterPtr conv = OpenConverter(std::string(name));
    if (!conv) return CodePageCheck::Unknown;
    if (IsStatefulOrWide(ucnv_getType(conv.get())) || !MapsAsciiByteForByte(conv.get()))
        return CodePageCheck::NotAsciiCompatible;
    return CodePageCheck::Usable;
}

std::string CodePageRefusal(std::string_view name) {
    switch (CheckCodePage(name)) {
        // An empty text means that there is nothing to refuse.
        case CodePageCheck::Usable: return {};
        case CodePageCheck::Unknown: return "unknown code page '" + std::string(name) + "'";
        case CodePageCheck::NotAsciiCompatible: break;
    }
    return "code page '" + std::string(name) +
           "' is not ASCII-compatible; transfer files need one that keeps ASCII bytes as they are "
           "(e.g. UTF-8, windows-1252)";
}

bool SetCodePage(std::string_view name) {
    // Checked before the lock is taken; a refused name leaves the code page in force unchanged.
    if (CheckCodePage(name) != CodePageCheck::Usable) return false;
    std::lock_guard lock(g_mutex);
    g_codePage = std::string(name);
    return true;
}

std::string CurrentCodePage() { return ResolvedCodePage(); }

std::string WideToAnsi(std::u16string_view text, bool precompose) {
    // This constructor refers to the caller's characters without copying them, so text must stay
    // valid during the call. ICU lengths are 32-bit, which limits the input to less than 2^31
    // units.
    icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString normalized;
    if (precompose) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_SUCCESS(status)) {
            // NFC joins a letter with its combining accent: "e" plus U+0301 becomes U+00E9, a
            // single byte in windows-1252, where the separate accent would have to be substituted.
            // If normalizing fails, the text is converted as it came.
            normalized = nfc->normalize(source, status);
            if (U_SUCCESS(status)) source = normalized;
        }
    }
    const std::string name = ResolvedCodePage();
    if (IsUtf8Name(name)) {
        std::string out;
        source.toUTF8String(out);
        return out;
    }
    UConverter* conv = CachedConverter(name);
    // Without a converter the text comes out as UTF-8; AnsiToWide falls back the same way, so both
    // directions agree.
    if (!conv) {
        std::string out;
        source.toUTF8String(out);
        return out;
    }
    // Four bytes per unit plus 8 normally suffice in one pass: 10 units get 48 bytes.
    std::string out(static_cast<size_t>(source.length()) * 4 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                source.getBuffer(), source.length(), &status);
    // On overflow n is the full length needed, so the second pass has room for it and the
    // terminator.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n) + 1, '\0');
        status = U_ZERO_ERROR;
        n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                            source.getBuffer(), source.length(), &status);
    }
    // A failed conversion gives an empty string, just as empty input does. A character that the
    // code page lacks is no failure, since the converter substitutes it.
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::u16string AnsiToWide(std::string_view bytes) {
    const std::string name = ResolvedCodePage();
    if (IsUtf8Name(name)) return Utf8ToWide(bytes);
    UConverter* conv = CachedConverter(name);
    if (!conv) return Utf8ToWide(bytes);
    // Two units per byte plus 2, so 5 bytes get 12 units; the retry below covers anything longer.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()),
                              static_cast<int32_t>(out.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n) + 1, u'\0');
        status = U_ZERO_ERROR;
        n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()),
                          static_cast<int32_t>(out.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &status);
    }
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::u16string Utf8ToWide(std::string_view utf8) {
    // Malformed UTF-8 is no error here: ICU puts U+FFFD in its place.
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()),
                          static_cast<size_t>(s.length()));
}

std::string WideToUtf8(std::u16string_view text) {
    icu::UnicodeString s(false, text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    // A surrogate without its other half is written as U+FFFD.
    s.toUTF8String(out);
    return out;
}

std::string AnsiToUtf8(std::string_view bytes) { return WideToUtf8(AnsiToWide(bytes)); }

std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

namespace {

// Counts each character the converter cannot map, then substitutes it as the default would.
void CountingSubstitute(const void* context, UConverterFromUnicodeArgs* args,
                        const UChar* units, int32_t length, UChar32 codePoint,
                        UConverterCallbackReason reason, UErrorCode* status) {
    // ICU also calls this for events such as a reset or close of the converter, which stand for no
    // character. The context is the caller's counter, passed through ICU as a const pointer.
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        ++*static_cast<size_t*>(const_cast<void*>(context));
    // The null context selects ICU's default, which substitutes malformed input as well as
    // unmapped characters.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
}

}  // namespace

// Adds to substituted without clearing it, so one counter can run over many calls; the caller sets
// its starting value.
std::string Utf8ToAnsi(std::string_view utf8, size_t& substituted) {
    const std::string name = ResolvedCodePage();
    UConverter* conv = IsUtf8Name(name) ? nullptr : CachedConverter(name);
    // UTF-8 holds every character; a missing converter falls back to UTF-8 as WideToAnsi does.
    if (!conv) return Utf8ToAnsi(utf8);
    UConverterFromUCallback oldAction = nullptr;
    const void* oldContext = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The count works because the plain overload below fetches this same converter on this thread.
    // That holds as long as the code page is not changed in between.
    ucnv_setFromUCallBack(conv, CountingSubstitute, &substituted, &oldAction, &oldContext,
                          &status);
    std::string out = Utf8ToAnsi(utf8);
    // ICU functions do nothing when handed a failed status, so it is cleared to make sure that the
    // callback is restored.
    status = U_ZERO_ERROR;
    // The converter outlives this call while the counter may not; a callback left in place would
    // write through a stale pointer in a later conversion.
    ucnv_setFromUCallBack(conv, oldAction, oldContext, nullptr, nullptr, &status);
    return out;
}

std::string WideToAnsi(std::u16string_view text, bool precompose, size_t& substituted) {
    const std::string name = ResolvedCodePage();
    UConverter* conv = IsUtf8Name(name) ? nullptr : CachedConverter(name);
    if (!conv) {
        // UTF-8 holds every character; only a surrogate without its other half is lost.
        for (size_t i = 0; i < text.size(); ++i) {
            // A proper pair such as D83D DE00 is skipped as one character, while D83D alone counts
            // once.
            if (U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) ++i;
            else if (U16_IS_SURROGATE(text[i])) ++substituted;
        }
        return WideToAnsi(text, precompose);
    }
    UConverterFromUCallback oldAction = nullptr;
    const void* oldContext = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, CountingSubstitute, &substituted, &oldAction, &oldContext,
                          &status);
    // Counting happens during the conversion, after any precomposing, so an accent that merged
    // into its letter is not counted.
    std::string out = WideToAnsi(text, precompose);
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, oldAction, oldContext, nullptr, nullptr, &status);
    return out;
}

namespace {

// Counts each byte sequence that is no character of the code page and writes U+FFFD for it.
void CountingToUnicode(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    ++*static_cast<size_t*>(const_cast<void*>(context));
    *status = U_ZERO_ERROR;
    // With *status cleared, ICU takes the bytes as dealt with and carries on after them; left set,
    // it would end the conversion there.
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

}  // namespace

std::string AnsiToUtf8(std::string_view bytes, size_t& invalid) {
    const std::string name = ResolvedCodePage();
    UConverter* conv = IsUtf8Name(name) ? nullptr : CachedConverter(name);
    if (!conv) {
        // UTF-8 to UTF-16 never takes more units than bytes.
        std::u16string wide(bytes.size() + 1, u'\0');
        int32_t length = 0;
        int32_t substitutions = 0;
        UErrorCode status = U_ZERO_ERROR;
        // Used instead of Utf8ToWide because it reports how many replacements it made.
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()),
                             static_cast<int32_t>(wide.size()), &length, bytes.data(),
                             static_cast<int32_t>(bytes.size()), 0xFFFD, &substitutions, &status);
        // On failure the plain overload does the work and invalid stays as it was.
        if (U_FAILURE(status)) return AnsiToUtf8(bytes);
        invalid += static_cast<size_t>(substitutions);
        wide.resize(static_cast<size_t>(length));
        return WideToUtf8(wide);
    }
    UConverterToUCallback oldAction = nullptr;
    const void* oldContext = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The same borrowing of the cached converter as in Utf8ToAnsi, in the other direction:
    // AnsiToUtf8 reaches it through AnsiToWide, and the old callback must be back before
    // returning.
    ucnv_setToUCallBack(conv, CountingToUnicode, &invalid, &oldAction, &oldContext, &status);
    std::string out = AnsiToUtf8(bytes);
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, oldAction, oldContext, nullptr, nullptr, &status);
    return out;
}

}  // namespace parvox
