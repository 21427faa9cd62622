/*
 * Resolves string ids to text through one static table, except for the product address, which can
 * be overridden from the environment.
 */
#include "mobile/resources/strings.h"

#include "mobile/resources/resource.h"
#include "mobile/store/task_outcome.h"

#include <cstdlib>
#include <map>

namespace parvox::mobile {

// An empty variable counts as unset. The environment is read on each call, so a later change takes
// effect.
std::string ProductAddress() {
    const char* setting = std::getenv("PARVOX_PRODUCT_ADDRESS");
    return setting && *setting ? setting : kDefaultProductAddress;
}

std::string LoadResourceString(int id) {
    // The engine's outcome texts are the same strings; they are kept once, with the engine.
    static const std::map<int, const char*> kTable = {
        {IDS_APP_TITLE, "Tessaly Parvox"},
        {IDS_SELECT_SAVE_PATH, kTextSelectSavePath},
        {IDS_SELECT_BACKUP_FOLDER, kTextSelectBackupFolder},
        {IDS_BACKUP_FAILED, kTextBackupFailed},
        {IDS_BACKUP_SUCCEEDED, kTextBackupSucceeded},
        {IDS_SAVE_DIALOG_TITLE, "Select Save Path."},
        {IDS_OPEN_DIALOG_TITLE, "Select File Path."},
        {IDS_SELECT_FILE_PATH, kTextSelectFilePath},
        {IDS_RESTORE_SUCCEEDED, kTextRestoreSucceeded},
        {IDS_ACCOUNT_FAILED, kTextAccountFailed},
        {IDS_VALIDATION_FAILED, kTextValidationFailed},
        {IDS_PROGRESS_TITLE, "Tessaly Parvox"},
        {IDS_EXIT_KEY, "Exit"},
        {IDS_MENU_KEY, "Menu"},
        {AFX_IDS_APP_TITLE, "Tessaly Parvox"},
    };
    // Answered before the table lookup because the table is filled once and would freeze the
    // address at its first value.
    if (id == IDS_PRODUCT_ADDRESS) return ProductAddress();
    const auto it = kTable.find(id);
    return it == kTable.end() ? std::string() : it->second;
}

}  // namespace parvox::mobile
