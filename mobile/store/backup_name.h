// The name the backup command offers for a new backup file.
#pragma once

#include <cstdint>
#include <string>

namespace parvox {

// "BAK_" and the local time (honouring TZ) as "%Y%m%d_%H%M.bak", e.g. BAK_20100106_0845.bak;
// just "BAK_" when the time cannot be converted.
std::string DefaultBackupFileName(int64_t unixSeconds);

}  // namespace parvox
