// The file name the Export command offers: "SMS_" and the local time as "%Y%m%d_%H%M".
#pragma once

#include <ctime>
#include <string>

namespace parvox {

// Pure in `now`; local time follows TZ.
std::string DefaultExportName(std::time_t now);

}  // namespace parvox
