#include "mobile/store/folder_walk.h"

#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_store.h"

namespace parvox {
namespace {

bool Visit(CSmsFolder& folder, const std::function<bool(CSmsFolder&)>& visit) {
    if (!visit(folder)) return false;
    const CSmsFolder::Subfolders* subfolders = folder.GetSubfolders();
    if (!subfolders || folder.SubfoldersCutShort()) return false;
    for (const auto& sub : *subfolders)
        if (!Visit(*sub, visit)) return false;
    return true;
}

}  // namespace

bool ForEachFolder(CSmsStore& store, const std::function<bool(CSmsFolder&)>& visit) {
    bool complete = true;
    for (size_t i = 0; i < kStandardFolderCount; ++i) {
        CSmsFolder* folder = store.GetStandardFolder(i);
        if (!folder) {
            complete = false;
            continue;
        }
        if (!Visit(*folder, visit)) return false;
    }
    return complete;
}

}  // namespace parvox
