#include "platform/file_filter.h"

#include <algorithm>

namespace parvox {

std::vector<std::string> FileDialogFilters(std::string_view filter) {
    std::vector<std::string> out;
    while (!filter.empty()) {
        const size_t bar = filter.find('|');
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

}  // namespace parvox
