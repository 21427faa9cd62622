#include "platform/filetime.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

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

namespace {

// localtime_r reads the zone only once, so TZ changes (tests set it) need a tzset. Calling it on
// every conversion is costly when TZ is unset: glibc then checks /etc/localtime each time. So it
// is called only when TZ differs from what it was at the last call.
void RefreshTimeZone() {
    static std::mutex mutex;
    static std::string last = "\x01never";
    const char* tz = std::getenv("TZ");
    const std::string now = tz ? std::string("=") + tz : std::string();
    std::lock_guard lock(mutex);
    if (now != last) {
        tzset();
        last = now;
    }
}

bool UtcOffsetAt(std::time_t t, long& offset) {
    std::tm fields{};
    if (!localtime_r(&t, &fields)) return false;
    offset = fields.tm_gmtoff;
    return true;
}

}  // namespace

bool LocalTimeFields(int64_t seconds, std::tm& out) {
    const auto t = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds) return false;
    RefreshTimeZone();
    return localtime_r(&t, &out) != nullptr;
}

bool FileTimeToLocalFields(FileTime ft, std::tm& out) {
    return LocalTimeFields(FileTimeToUnixSeconds(ft), out);
}

bool LocalFieldsToCalendarTime(std::tm fields, int64_t& out) {
    // What mktime does with daylight saving decided by the system, without the zone check that
    // glibc's mktime makes on every call. The fields are read as UTC (timegm also normalises
    // out-of-range fields), then shifted by the zone's offset at that instant; near a change of
    // offset the second guess settles it.
    RefreshTimeZone();
    errno = 0;
    const std::time_t asUtc = timegm(&fields);
    if (asUtc == static_cast<std::time_t>(-1) && errno != 0) return false;
    long offset = 0;
    if (!UtcOffsetAt(asUtc, offset)) return false;
    std::time_t t = asUtc - offset;
    long offsetThere = 0;
    if (!UtcOffsetAt(t, offsetThere)) return false;
    if (offsetThere != offset) {
        const std::time_t second = asUtc - offsetThere;
        long offsetSecond = 0;
        // Take the second guess when it names the local time asked for; otherwise the time
        // falls into the gap of a spring change and the first guess stands.
        if (UtcOffsetAt(second, offsetSecond) && offsetSecond == offsetThere) t = second;
    }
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
