// The folders of the SMS store in the order backup visits them: the standard folders in key
// order, each followed by its subfolders depth first.
#pragma once

#include <functional>

namespace parvox {

class CSmsStore;
class CSmsFolder;

// Calls visit for every folder (absent standard folders are skipped); stops when visit returns
// false. False when a standard folder or a folder's subfolders could not be had, or visit
// stopped the walk.
bool ForEachFolder(CSmsStore& store, const std::function<bool(CSmsFolder&)>& visit);

}  // namespace parvox
