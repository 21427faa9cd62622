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

std::string FormatSenderText(std::string_view name, std::string_view address);
// Entries as `"name" <address> type`, joined by ";" with none after the last.
std::string FormatRecipientList(const std::vector<AddressEntry>& entries);

bool ParseSenderText(std::string_view text, std::string& name, std::string& address);
bool ParseRecipientEntry(std::string_view text, AddressEntry& out);

// Splits a recipient line at every ";": empty segments count, and so does the one after the
// last ";". An empty line has no segments.
std::vector<std::string_view> SplitRecipientLine(std::string_view line);

// Decimal text-to-integer conversion as atoi does it: leading white space, optional sign,
// digits; anything else ends the number; an empty text gives 0.
int32_t DecimalToInt(std::string_view text);

}  // namespace parvox
