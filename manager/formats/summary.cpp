/*
 * Builds the sentences of a summary as strings; the notes begin with a space and are empty when
 * there is nothing to tell, so a caller can append them without testing first.
 */
#include "manager/formats/summary.h"

#include "manager/database/strings.h"

namespace parvox {

std::string Plural(uint64_t n, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so zero reads "0 messages".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ImportSucceededSummary(uint64_t added, uint64_t stored) {
    return std::string(strings::kIds103ImportSucceeded) + " " +
           Plural(added, "message", "messages") + " added, " + std::to_string(stored) +
           " already stored.";
}

std::string MmsAddedNote(uint64_t mms, uint64_t attachments) {
    if (mms == 0) return {};
    return " Among them " + std::to_string(mms) + " mms with " +
           Plural(attachments, "attachment", "attachments") + ".";
}

std::string CountNote(uint64_t n, const char* one, const char* many, std::string_view rest) {
    if (n == 0) return {};
    return " " + Plural(n, one, many) + " " + std::string(rest);
}

std::string ListNote(std::string_view label, const std::vector<std::string>& items) {
    if (items.empty()) return {};
    std::string note = " " + std::string(label) + ":";
    // The first item follows the colon after a space, later ones after a comma: label "Skipped"
    // with items a and b gives " Skipped: a, b.".
    for (size_t i = 0; i < items.size(); ++i) note += (i == 0 ? " " : ", ") + items[i];
    return note + ".";
}

std::string InvalidBytesNote(uint64_t invalid) {
    return CountNote(invalid, "byte sequence", "byte sequences",
                     "invalid in the code page became U+FFFD.");
}

}  // namespace parvox
