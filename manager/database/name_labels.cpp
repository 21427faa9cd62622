/*
 * Builds display labels by joining bytes, with one shared test for a name that repeats its
 * address.
 */
#include "manager/database/name_labels.h"

namespace parvox {

// Two empty strings do not match, so RecipientLabel gives ""<> for them.
bool NameIsAddress(std::string_view name, std::string_view address) {
    return !address.empty() && name == address;
}

std::string ContactLabel(std::string_view address, const std::vector<std::string>& names) {
    std::string label(address);
    bool first = true;
    for (const std::string& name : names) {
        if (NameIsAddress(name, address)) continue;
        label += first ? "(" : ",";
        label += name;
        first = false;
    }
    // first is still true if no name was kept, so no bracket was opened. Address 555 with names
    // 555, Ann, Bo gives 555(Ann,Bo).
    return first ? label : label + ")";
}

std::string SenderLabel(std::string_view name, std::string_view address) {
    if (address.empty()) return {};
    if (NameIsAddress(name, address)) return std::string(address) + " ";
    return std::string(name) + "<" + std::string(address) + "> ";
}

std::string RecipientLabel(std::string_view name, std::string_view address) {
    if (NameIsAddress(name, address)) return std::string(address);
    return "\"" + std::string(name) + "\"<" + std::string(address) + ">";
}

}  // namespace parvox
