#include "platform/filetime.h"

#include <cerrno>

namespace parvox {

int64_t FileTimeToUnixSeconds(FileTime ft) {
    const auto seconds = static_cast<int64_t>(ft.Ticks() / kFileTimeTicksPerSecond);
    return seconds - kFileTimeEpochOffsetSeconds;
}

FileTime UnixSecondsToFileTime(int64_t seconds) {
    if (seconds < -kFileTimeEpochOffsetSeconds) return {};
    const auto ticks = static_cast<uint64_t>(seconds + kFileTimeEpochOffsetSeconds) *
                       static_cast<uint64_t>(kFileTimeTicksPerSecond);
    return FileTime::FromTicks(ticks);
}

bool LocalTimeFields(int64_t seconds, std::tm& out) {
    const auto t = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds) return false;
    tzset();
    return localtime_r(&t, &out) != nullptr;
}

bool FileTimeToLocalFields(FileTime ft, std::tm& out) {
    return LocalTimeFields(FileTimeToUnixSeconds(ft), out);
}

bool LocalFieldsToCalendarTime(std::tm fields, int64_t& out) {
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t t = mktime(&fields);
    if (t == static_cast<std::time_t>(-1) && errno != 0) return false;
    // The calendar conversion the files were made with rejects everything before 1970.
    if (t < 0) return false;
    out = static_cast<int64_t>(t);
    return true;
}

bool FileTimeToCalendarTime(FileTime ft, int64_t& out) {
    std::tm fields{};
    if (!FileTimeToLocalFields(ft, fields)) return false;
    if (fields.tm_year < 0) return false;  // tm_year counts from 1900
    return LocalFieldsToCalendarTime(fields, out);
}

}  // namespace parvox
