/*
 * Turns Unix seconds into a backup file name, appending just the characters strftime reports, so a
 * failed format adds nothing.
 */
#include "mobile/store/backup_name.h"

#include "platform/filetime.h"

#include <ctime>

namespace parvox {

std::string DefaultBackupFileName(int64_t unixSeconds) {
    std::string name = "BAK_";
    std::tm fields{};
    char buffer[128];
    if (LocalTimeFields(unixSeconds, fields)) {
        const size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d_%H%M.bak", &fields);
        name.append(buffer, n);
    }
    return name;
}

}  // namespace parvox
