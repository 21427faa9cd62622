// The "ANSI code page": the byte encoding of texts in transfer files, listings and the PC
// database. On Linux it is a setting: --codepage NAME, else PARVOX_CODEPAGE, else the locale's
// character set, and UTF-8 when the locale is plain ASCII. Conversions never fail hard:
// characters the code page cannot hold become its substitute character.
#pragma once

#include <string>
#include <string_view>

namespace parvox {

// The code page chosen by the environment and locale (PARVOX_CODEPAGE, locale, UTF-8 fallback);
// a name that is not Usable is passed over.
std::string DefaultCodePageName();

// True when ICU knows a converter of that name.
bool IsKnownCodePage(std::string_view name);

// Whether a code page can carry transfer files and listings, whose syntax is ASCII: ICU must
// know it, it must map tab, CR, LF and the printable ASCII range byte for byte in both
// directions, and it must keep no shift state between characters (UTF-16 and UTF-32, EBCDIC,
// UTF-7, SCSU, BOCU-1, ISO-2022 and HZ are refused).
enum class CodePageCheck { Usable, Unknown, NotAsciiCompatible };
CodePageCheck CheckCodePage(std::string_view name);

// The user's words for a code page that is not Usable, e.g. "unknown code page 'x'"; empty for
// a usable one.
std::string CodePageRefusal(std::string_view name);

// Selects the process-wide code page (e.g. from --codepage). False, and nothing changed, for a
// name that is not Usable.
bool SetCodePage(std::string_view name);

// The name of the code page in force (resolved on first use when never set).
std::string CurrentCodePage();

// Wide text to the code page. With precompose set the text is first put in NFC, as the phone's
// conversion with its composite check does.
std::string WideToAnsi(std::u16string_view text, bool precompose = false);
// The same, and adds to `substituted` the number of characters that became the code page's
// substitute because it cannot hold them (an unpaired surrogate counts as one).
std::string WideToAnsi(std::u16string_view text, bool precompose, size_t& substituted);
std::u16string AnsiToWide(std::string_view bytes);

// UTF-8 <-> code page, for JSON output, terminals and command-line arguments.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);
// The same, and adds to `substituted` the number of characters that became the code page's
// substitute because it cannot hold them.
std::string Utf8ToAnsi(std::string_view utf8, size_t& substituted);
// The same, and adds to `invalid` the number of byte sequences that are no character of the
// code page (malformed UTF-8, a byte a Windows code page leaves undefined): each became U+FFFD.
std::string AnsiToUtf8(std::string_view bytes, size_t& invalid);

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view text);

}  // namespace parvox
