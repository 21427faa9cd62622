// The file dialogs' filter lists: the Windows form, description and pattern pairs separated by
// vertical bars ("Parvox File(*.pvx)|*.pvx|"), as the entries a dialog's file-type list shows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// One entry per pair, "description (patterns)" with ";" between patterns made a space; a
// description that already ends with its patterns in parentheses ("Parvox File(*.pvx)") stands
// alone, so the patterns show once. Stops at the first empty description.
std::vector<std::string> FileDialogFilters(std::string_view platformFilter);

// The patterns of one entry: those in its last parentheses, split at spaces
// ("Phone Backup(*.bak)" -> "*.bak").
std::vector<std::string> FilterPatterns(std::string_view entry);

// The entry an open dialog starts with: the first whose patterns match a file of the folder it
// opens in (`folderHas`), so that a folder holding only phone backups opens showing them; an
// entry for every file ("*") does not count. 0 when no entry matches.
size_t InitialFilter(const std::vector<std::string>& entries,
                     const std::function<bool(const std::vector<std::string>& patterns)>& folderHas);

// InitialFilter over the files of `folder`, their names matched in any letter case, as the
// file dialogs match them. 0 when the folder cannot be read.
size_t InitialFilterIn(const std::vector<std::string>& entries, const std::string& folder);

}  // namespace parvox
