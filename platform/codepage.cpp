#include "platform/codepage.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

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
    if (U_FAILURE(status)) return nullptr;
    return conv;
}

std::mutex g_mutex;
std::string g_codePage;  // empty until resolved

std::string ResolvedCodePage() {
    std::lock_guard lock(g_mutex);
    if (g_codePage.empty()) g_codePage = DefaultCodePageName();
    return g_codePage;
}

// Opening a converter per call is measurable over a hundred thousand messages, so each thread
// keeps the one for the code page in force.
UConverter* CachedConverter(const std::string& name) {
    thread_local std::string cachedName;
    thread_local ConverterPtr cached;
    if (!cached || cachedName != name) {
        cached = OpenConverter(name);
        cachedName = cached ? name : std::string();
    }
    return cached.get();
}

bool IsUtf8Name(std::string_view name) {
    return ucnv_compareNames(std::string(name).c_str(), "UTF-8") == 0;
}

}  // namespace

std::string DefaultCodePageName() {
    if (const char* env = std::getenv("PARVOX_CODEPAGE"); env && *env && IsKnownCodePage(env))
        return env;
    // Ask the locale named by the environment without disturbing the program's own locale.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string charset;
    if (loc != static_cast<locale_t>(0)) {
        if (const char* cs = nl_langinfo_l(CODESET, loc)) charset = cs;
        freelocale(loc);
    }
    if (charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" ||
        charset == "US-ASCII" || !IsKnownCodePage(charset))
        return "UTF-8";
    return charset;
}

bool IsKnownCodePage(std::string_view name) {
    if (name.empty()) return false;
    return OpenConverter(std::string(name)) != nullptr;
}

bool SetCodePage(std::string_view name) {
    if (!IsKnownCodePage(name)) return false;
    std::lock_guard lock(g_mutex);
    g_codePage = std::string(name);
    return true;
}

std::string CurrentCodePage() { return ResolvedCodePage(); }

std::string WideToAnsi(std::u16string_view text, bool precompose) {
    icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString normalized;
    if (precompose) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_SUCCESS(status)) {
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
    if (!conv) {
        std::string out;
        source.toUTF8String(out);
        return out;
    }
    std::string out(static_cast<size_t>(source.length()) * 4 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                source.getBuffer(), source.length(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n) + 1, '\0');
        status = U_ZERO_ERROR;
        n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                            source.getBuffer(), source.length(), &status);
    }
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::u16string AnsiToWide(std::string_view bytes) {
    const std::string name = ResolvedCodePage();
    if (IsUtf8Name(name)) return Utf8ToWide(bytes);
    UConverter* conv = CachedConverter(name);
    if (!conv) return Utf8ToWide(bytes);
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
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()),
                          static_cast<size_t>(s.length()));
}

std::string WideToUtf8(std::u16string_view text) {
    icu::UnicodeString s(false, text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string AnsiToUtf8(std::string_view bytes) { return WideToUtf8(AnsiToWide(bytes)); }

std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

}  // namespace parvox
