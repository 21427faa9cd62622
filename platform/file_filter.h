// The file dialogs' filter lists: the Windows form, description and pattern pairs separated by
// vertical bars ("Parvox File(*.pvx)|*.pvx|"), as the entries a dialog's file-type list shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// One entry per pair, "description (patterns)" with ";" between patterns made a space; a
// description that already ends with its patterns in parentheses ("Parvox File(*.pvx)") stands
// alone, so the patterns show once. Stops at the first empty description.
std::vector<std::string> FileDialogFilters(std::string_view platformFilter);

}  // namespace parvox
