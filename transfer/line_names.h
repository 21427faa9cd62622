// Names, addresses and folder names on their way into a transfer file's text lines.
//
// The lines escape nothing, and other readers rely on that, so a writer must never put into a
// line what the readers would read back as something else. What a line cannot carry:
// - in every field: a line feed (it ends the line), a carriage return (the phone's reader drops
//   it) and a zero byte (where readers of C strings stop);
// - in a recipient's name or address: ";" (the recipient line is split at every ";");
// - in an address: a double quote followed by a space and "<" (the name would run on into it);
// - in one phone folder's name: a backslash (the separator of the folder path).
// Anything else comes back as it was written, quotes and angle brackets in names included: the
// patterns take a name up to the last `" <` and an address up to the last `>` (sender) or
// `> ` (recipient). Each character that cannot be carried is written as a look-alike the code
// page carries (LineLookAlike), and each name so changed is remembered for the summary.
// Checked on code-page bytes after conversion, so neither precomposition nor the code page can
// bring such a character back: the ASCII bytes checked there (all below 0x40) are never part
// of another character in the code pages the programs accept. Not thread-safe; one per writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace parvox {

enum class LineField {
    SenderName,
    SenderAddress,
    RecipientName,
    RecipientAddress,
    FolderPath,  // a stored path: its backslashes are the separators and stay
    FolderName,  // one phone folder's own name (UTF-16 only), before the path is joined
};

// Whether text[i] cannot stand there in that field. `Char` is char (code-page bytes) or
// char16_t; the backslash of FolderName is checked only in UTF-16, where it cannot be the second
// byte of a double-byte character.
template <class Char>
bool NotCarriedAt(std::basic_string_view<Char> text, size_t i, LineField field) {
    const Char c = text[i];
    if (c == Char('\n') || c == Char('\r') || c == Char(0)) return true;
    const bool quoteBeforeBracket = c == Char('"') && i + 2 < text.size() &&
                                    text[i + 1] == Char(' ') && text[i + 2] == Char('<');
    switch (field) {
        case LineField::SenderName: return false;
        case LineField::SenderAddress: return quoteBeforeBracket;
        case LineField::RecipientName: return c == Char(';');
        case LineField::RecipientAddress: return c == Char(';') || quoteBeforeBracket;
        case LineField::FolderPath: return false;
        case LineField::FolderName: return sizeof(Char) > 1 && c == Char('\\');
    }
    return false;
}

// The look-alike written for a character NotCarriedAt refuses: its first choice when the code
// page carries it (`carried`), else a plain ASCII fallback that every accepted code page
// carries. The table:
//   ";"         U+FF1B FULLWIDTH SEMICOLON, else ","
//   '"'         U+201D RIGHT DOUBLE QUOTATION MARK, else "'"
//   "\"         U+FF3C FULLWIDTH REVERSE SOLIDUS, else "/"
//   LF, CR      a space
//   zero        U+2400 SYMBOL FOR NULL, else a space
// Every first choice is left alone by NFC, so the phone's precomposition keeps it. Any other
// character is returned as it is.
char16_t LineLookAlike(char16_t c, const std::function<bool(char16_t)>& carried);

// Whether the code page in force holds the character and gives it back unchanged.
bool CodePageCarries(char16_t c);

// The wording of the names' summary note, as both programs show it.
inline constexpr const char* kTextNamesNotCarried =
    "held characters the transfer file cannot carry:";
inline constexpr const char* kTextWrittenWithLookAlikes = "written with look-alikes";
inline constexpr const char* kTextWrittenWithSubstitutes =
    "written with look-alikes or the code page's substitute";

// One writer's names: makes each field safe for its line and remembers the names it changed.
class LineNames {
public:
    // The look-alikes in the code page in force.
    LineNames();

    // Code-page bytes of the field (the PC's stored bytes) as they may stand in the line; a
    // change is noted.
    std::string Carried(std::string_view bytes, LineField field);
    // The phone's UTF-16 text converted to the code page (precomposed, as the phone converts)
    // and made safe the same way. A character the code page cannot hold becomes its substitute
    // and counts as a change too: the file cannot carry it either.
    std::string CarriedFromWide(std::u16string_view text, LineField field);

    // Names changed so far: each original counted once for each way it was written.
    uint64_t Count() const { return seen_.size(); }
    // " N names held characters the transfer file cannot carry: "a", "b", "c" and M more,
    // written with look-alikes." (code-page bytes, the names as written; "... or the code
    // page's substitute." when a character had none), or nothing.
    std::string Note() const;

    static constexpr size_t kShownNames = 3;

private:
    template <class Char>
    bool Replace(std::basic_string<Char>& text, LineField field) const;
    void Remember(size_t originalHash, std::string written);

    std::array<std::string, 128> bytes_;  // the look-alike's bytes, by the ASCII character
    std::array<char16_t, 128> wide_{};
    std::unordered_set<size_t> seen_;
    std::vector<std::string> shown_;
    bool substituted_ = false;  // a noted name lost a character to the code page's substitute
};

}  // namespace parvox
