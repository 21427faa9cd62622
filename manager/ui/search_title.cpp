/*
 * Builds the texts that name search results and their filters. SearchFilterText puts the parts
 * into words, and the title and the note wrap its result, so both name the filters alike. The
 * functions keep no state.
 */
#include "manager/ui/search_title.h"

#include "manager/database/tree.h"

namespace parvox::ui {
namespace {

constexpr const char* kResults = "Search results";

// Scans kFolders for an exact match of the key and gives its label.
std::string FolderName(const std::string& key) {
    for (const FolderEntry& f : kFolders)
        if (key == f.key) return f.label;
    return key;  // a key no folder has is shown as it was given
}

// Expects at least one of the two days. With only "2010-01-01" as the start it gives "from
// 2010-01-01"; the last return relies on the caller having ruled out two empty ones.
std::string DaysText(const std::string& from, const std::string& to) {
    if (!from.empty() && !to.empty()) return from + " to " + to;
    if (!from.empty()) return "from " + from;
    return "until " + to;
}

}  // namespace

bool HasSearchFilter(const SearchFilter& filter) { return filter != SearchFilter{}; }

std::string SearchFilterText(const SearchFilter& filter) {
    std::string text;
    // The separator goes in front of a part and only when text already holds something, so a
    // missing folder or contact leaves no stray comma.
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (!filter.folderKey.empty()) add(FolderName(filter.folderKey));
    if (!filter.contact.empty()) add(filter.contact);
    if (!filter.from.empty() || !filter.to.empty()) add(DaysText(filter.from, filter.to));
    return text;
}

std::string SearchResultsTitle(int32_t count, const SearchFilter& filter) {
    std::string title = std::string(kResults) + " (" + std::to_string(count) + ")";
    const std::string filters = SearchFilterText(filter);
    return filters.empty() ? title : title + ": " + filters;
}

std::string SearchFilterNote(const SearchFilter& filter) {
    const std::string filters = SearchFilterText(filter);
    if (filters.empty()) return {};
    return "Narrowed to " + filters + "; Escape in the search box drops the filters.";
}

std::string SearchFailureTitle(const std::string& reason) {
    return std::string(kResults) + ": " + reason;
}

}  // namespace parvox::ui
