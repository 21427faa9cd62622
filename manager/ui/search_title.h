// How the tree names the search results: "Search results (N)", followed by the filters that
// narrow them, so that a search typed again in the box is seen to keep them ("Search results
// (9): Inbox, 2010-01-01 to 2013-12-31"); a search that cannot run gives its reason in place of
// the count. Pure functions over code-page texts (the contact's address is the database's
// bytes); no widgets, any thread.
#pragma once

#include "manager/database/search.h"

#include <cstdint>
#include <string>

namespace parvox::ui {

// The filters in words: the folder by its tree name, the contact's address, the days ("FROM to
// TO", "from FROM", "until TO"), joined by ", "; empty when nothing narrows the search.
std::string SearchFilterText(const SearchFilter& filter);

// Whether anything narrows the search.
bool HasSearchFilter(const SearchFilter& filter);

// "Search results (N)", with ": " and the filters when there are any.
std::string SearchResultsTitle(int32_t count, const SearchFilter& filter);

// The status bar's words while filtered results show: "Narrowed to Inbox, 2010-01-01 to
// 2013-12-31; Escape in the search box drops the filters." Empty without filters.
std::string SearchFilterNote(const SearchFilter& filter);

// "Search results: REASON" for a search that found nothing because it could not run (an
// unbalanced double quote, the database busy).
std::string SearchFailureTitle(const std::string& reason);

}  // namespace parvox::ui
