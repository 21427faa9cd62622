/*
 * Turns bar-separated filter text into file dialog entries and picks the entry to show first.
 * FileDialogFilters writes the patterns in brackets at the end of each entry, and FilterPatterns
 * reads them back for InitialFilter, so the two must agree on that format. InitialFilterIn
 * supplies the test against a real folder.
 */
#include "platform/file_filter.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

namespace parvox {

// "Lists|*.txt;*.lst|All|*" gives "Lists (*.txt *.lst)" and "All (*)". A description that already
// ends in its bracketed patterns is kept as it is.
std::vector<std::string> FileDialogFilters(std::string_view filter) {
    std::vector<std::string> out;
    while (!filter.empty()) {
        const size_t bar = filter.find('|');
        // A description that is empty or has no patterns after it ends the parsing; entries found
        // so far are kept.
        if (bar == std::string_view::npos || bar == 0) break;
        const std::string_view description = filter.substr(0, bar);
        std::string_view rest = filter.substr(bar + 1);
        const size_t end = rest.find('|');
        std::string patterns(rest.substr(0, end));
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        const std::string shown = "(" + patterns + ")";
        if (description.ends_with(shown))
            out.emplace_back(description);
        else
            out.push_back(std::string(description) + " " + shown);
        filter = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return out;
}

std::vector<std::string> FilterPatterns(std::string_view entry) {
    std::vector<std::string> patterns;
    // Searching from the end passes over brackets in the description: "Old (v1) (*.txt)" gives
    // only *.txt.
    const size_t open = entry.rfind('(');
    const size_t close = entry.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return patterns;
    std::string_view inside = entry.substr(open + 1, close - open - 1);
    while (!inside.empty()) {
        const size_t space = inside.find(' ');
        // Repeated spaces yield no empty patterns.
        if (space != 0) patterns.emplace_back(inside.substr(0, space));
        if (space == std::string_view::npos) break;
        inside.remove_prefix(space + 1);
    }
    return patterns;
}

size_t InitialFilter(const std::vector<std::string>& entries,
                     const std::function<bool(const std::vector<std::string>& patterns)>& folderHas) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string> patterns = FilterPatterns(entries[i]);
        // A "*" entry would match nearly any folder and hide a more telling one after it, so it is
        // never tested.
        const bool everything = std::find(patterns.begin(), patterns.end(), "*") != patterns.end();
        if (!patterns.empty() && !everything && folderHas(patterns)) return i;
    }
    // Also the answer for an empty list, so the caller must check that before indexing.
    return 0;
}

size_t InitialFilterIn(const std::vector<std::string>& entries, const std::string& folder) {
    return InitialFilter(entries, [&folder](const std::vector<std::string>& patterns) {
        std::error_code error;  // a folder that cannot be read holds nothing to show
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            const std::string name = it->path().filename().string();
            // Case is ignored, so *.txt finds A.TXT, and the first match ends the scan.
            for (const std::string& p : patterns)
                if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        }
        return false;
    });
}

}  // namespace parvox
