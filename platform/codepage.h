// The "ANSI code page": the byte encoding of texts in transfer files, listings and the PC
// database. On Linux it is a setting: --codepage NAME, else PARVOX_CODEPAGE, else the locale's
// character set, and UTF-8 when the locale is plain ASCII. Conversions never fail hard:
// characters the code page cannot hold become its substitute character.
#pragma once

#include <string>
#include <string_view>

namespace parvox {

// The code page chosen by the environment and locale (PARVOX_CODEPAGE, locale, UTF-8 fallback).
std::string DefaultCodePageName();

// True when ICU knows a converter of that name.
bool IsKnownCodePage(std::string_view name);

// Selects the process-wide code page (e.g. from --codepage). False, and nothing changed, for an
// unknown name.
bool SetCodePage(std::string_view name);

// The name of the code page in force (resolved on first use when never set).
std::string CurrentCodePage();

// Wide text to the code page. With precompose set the text is first put in NFC, as the phone's
// conversion with its composite check does.
std::string WideToAnsi(std::u16string_view text, bool precompose = false);
std::u16string AnsiToWide(std::string_view bytes);

// UTF-8 <-> code page, for JSON output, terminals and command-line arguments.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view text);

}  // namespace parvox
