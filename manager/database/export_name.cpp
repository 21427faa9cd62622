/*
 * Formats a local time to the minute, so two calls within one minute give equal names.
 */
#include "manager/database/export_name.h"

namespace parvox {

std::string DefaultExportName(std::time_t now) {
    std::tm local{};
    // A time that cannot be converted yields the bare prefix.
    if (!localtime_r(&now, &local)) return "SMS_";
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "SMS_%Y%m%d_%H%M", &local);
    return std::string(buf, n);
}

}  // namespace parvox
