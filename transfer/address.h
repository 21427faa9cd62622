// The address fields of a record: a sender is `"name" <address>`, a recipient entry adds one
// space and the decimal type, and entries are joined by ";". Parsing follows the greedy,
// leftmost-match rules of the original patterns; it runs on RE2 over bytes, so it stays linear.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

struct AddressEntry {
    std::string name;
    std::string address;
    int32_t type = 0;
    friend bool operator==(const AddressEntry&, const AddressEntry&) = default;
};

// Appends `"name" <address>` (a sender), or with `type` given `"name" <address> type` (one
// recipient entry): the one place the form is written, for the PC's bytes and the phone's
// UTF-16 text alike.
template <class Char>
void AppendAddressText(std::basic_string<Char>& out, std::basic_string_view<Char> name,
                       std::basic_string_view<Char> address, const int32_t* type = nullptr) {
    out += Char('"');
    out += name;
    out += Char('"');
    out += Char(' ');
    out += Char('<');
    out += address;
    out += Char('>');
    if (!type) return;
    out += Char(' ');
    for (char digit : std::to_string(*type)) out += Char(digit);
}

std::string FormatSenderText(std::string_view name, std::string_view address);
std::u16string FormatSenderText(std::u16string_view name, std::u16string_view address);
// Entries as `"name" <address> type`, joined by ";" with none after the last.
std::string FormatRecipientList(const std::vector<AddressEntry>& entries);
// The same for the phone's recipients (anything with UTF-16 `name`, `address` and `type`).
template <class Recipient>
std::u16string FormatRecipientList(const std::vector<Recipient>& entries) {
    std::u16string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += u';';
        const int32_t type = entries[i].type;
        AppendAddressText<char16_t>(out, entries[i].name, entries[i].address, &type);
    }
    return out;
}

bool ParseSenderText(std::string_view text, std::string& name, std::string& address);
bool ParseRecipientEntry(std::string_view text, AddressEntry& out);

// The segments of a recipient line split at every ";": empty segments count, and so does the
// one after the last ";". An empty line has no segments. Segments are found one at a time as
// the range is walked, so a line of nothing but separators costs no memory; the range views
// the line, which must outlive it.
class RecipientSegments {
public:
    class iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        std::string_view operator*() const { return segment_; }
        iterator& operator++();
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return done_ == other.done_ &&
                                                              (done_ || next_ == other.next_); }

    private:
        friend class RecipientSegments;
        iterator(std::string_view line, bool done);
        std::string_view line_;
        std::string_view segment_;
        size_t next_ = 0;  // where the segment after this one starts; npos after the last
        bool done_ = true;
    };

    explicit RecipientSegments(std::string_view line) : line_(line) {}
    iterator begin() const { return iterator(line_, line_.empty()); }
    iterator end() const { return iterator(); }
    bool empty() const { return line_.empty(); }
    // Counts by walking the line.
    size_t size() const;

private:
    std::string_view line_;
};

RecipientSegments SplitRecipientLine(std::string_view line);
inline RecipientSegments SplitRecipientLine(const char* line) {
    return SplitRecipientLine(std::string_view(line));
}
RecipientSegments SplitRecipientLine(std::string&& line) = delete;  // would view a temporary

// Decimal text-to-integer conversion as atoi does it: leading white space, optional sign,
// digits; anything else ends the number; an empty text gives 0.
int32_t DecimalToInt(std::string_view text);

}  // namespace parvox
