// The PC database's time text "%Y-%m-%d %H:%M:%S" of the local time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvox {

// Empty when the time cannot be converted to local time or formatted.
std::string FormatTimeText(int64_t calendarTime);

// Reads the first "Y-M-D h:m:s" in the text as local time, daylight saving decided by the
// system. False (out untouched) when nothing matches or the date cannot be converted.
bool ParseTimeText(std::string_view text, int64_t& out);

}  // namespace parvox
