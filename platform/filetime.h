// Windows FILETIME values and their conversions to calendar and local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace parvox {

// 100-ns ticks since 1601-01-01 UTC, kept as the two 32-bit words the files carry.
struct FileTime {
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t Ticks() const { return (uint64_t{high} << 32) | low; }
    static FileTime FromTicks(uint64_t ticks) {
        return FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    }
    bool IsZero() const { return low == 0 && high == 0; }
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kFileTimeEpochOffsetSeconds = 11644473600LL;
inline constexpr int64_t kFileTimeTicksPerSecond = 10000000LL;

// Whole seconds since 1970 UTC (floor); may be negative for times before 1970.
int64_t FileTimeToUnixSeconds(FileTime ft);
// The FILETIME of a calendar time; times before 1601 give 0.
FileTime UnixSecondsToFileTime(int64_t seconds);

// Local broken-down time of a calendar time, honouring TZ. False when the system cannot convert it.
bool LocalTimeFields(int64_t seconds, std::tm& out);
// Local broken-down time of a FILETIME (converted to local time, then to calendar fields).
bool FileTimeToLocalFields(FileTime ft, std::tm& out);

// The calendar time (seconds since 1970 UTC) of a FILETIME, as the PC program keeps it:
// converted to local time and back with daylight saving decided by the system. Fails for
// years before 1900 and for dates the calendar conversion rejects (before 1970).
bool FileTimeToCalendarTime(FileTime ft, int64_t& out);

// mktime over local fields with daylight saving decided by the system. False when rejected.
bool LocalFieldsToCalendarTime(std::tm fields, int64_t& out);

}  // namespace parvox
