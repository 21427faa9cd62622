/*
 * Converts single message values between the database and the Android SMS backup XML: folder and
 * type, contact name, closing line feed, and time. Times pass through milliseconds since 1970,
 * with the zero FILETIME standing for no time in both directions. The two text forms of a time go
 * through LocalTimeFields and come back empty when it fails. The functions share only constants,
 * so they can be called in any order.
 */
#include "manager/formats/android_sms_map.h"

#include "manager/database/tree.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace parvox {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// Milliseconds between 1601-01-01 and 1970-01-01, and 100-ns ticks per millisecond.
constexpr int64_t kEpochOffsetMs = kFileTimeEpochOffsetSeconds * 1000;
constexpr int64_t kTicksPerMs = 10000;

}  // namespace

TopFolder TopFolderOf(std::string_view folderPath) {
    // The index of the first matching key is cast to the enum, so kFolders and TopFolder must keep
    // the same order.
    for (size_t i = 0; i < kFolders.size(); ++i)
        if (StartsWithNoCase(folderPath, kFolders[i].key)) return static_cast<TopFolder>(i);
    return TopFolder::None;
}

const char* FolderKeyForSmsType(int type) {
    switch (type) {
        case kSmsReceived: return "Inbox";
        case kSmsSent: return "Sentedbox";
        case kSmsDraft: return "Draft";
        case kSmsOutbox: case kSmsFailed: case kSmsQueued: return "Outbox";
        default: return nullptr;
    }
}

// Not a full inverse of FolderKeyForSmsType: failed (5) and queued (6) messages are stored under
// "Outbox" and come back as 4.
int SmsTypeForFolder(TopFolder folder, bool outgoing) {
    switch (folder) {
        case TopFolder::Inbox: return kSmsReceived;
        case TopFolder::Sent: return kSmsSent;
        case TopFolder::Draft: return kSmsDraft;
        case TopFolder::Outbox: return kSmsOutbox;
        case TopFolder::Deleted: return outgoing ? kSmsSent : kSmsReceived;
        case TopFolder::None: return 0;
    }
    return 0;
}

std::string ContactNameFromXml(std::string_view value) {
    if (value == kUnknownContact || value == "null") return {};
    return std::string(value);
}

std::string ContactNameForXml(const std::string& name) {
    return name.empty() ? std::string(kUnknownContact) : name;
}

// Removes at most one line feed: "a\n\n" becomes "a\n", and "a\r\n" stays whole. The result points
// into the caller's text and must not outlive it.
std::string_view WithoutBackupLineFeed(std::string_view text) {
    if (text.empty() || text.back() != '\n') return text;
    if (text.size() >= 2 && text[text.size() - 2] == '\r') return text;
    text.remove_suffix(1);
    return text;
}

int64_t UnixMsFromFileTime(FileTime ft) {
    if (ft.IsZero()) return 0;
    return static_cast<int64_t>(ft.Ticks() / kTicksPerMs) - kEpochOffsetMs;
}

FileTime FileTimeFromUnixMs(int64_t ms) {
    // The last millisecond of the year 9999: later times have no calendar time and no time
    // text, so such a date is no time.
    constexpr int64_t kLatestMs = 253'402'300'799'999LL;
    // Checking the range before adding the offset keeps the sum from overflowing and from going
    // negative, which the unsigned cast would turn into a huge time. The lowest value let through
    // gives 0 ticks, again the zero FILETIME.
    if (ms < -kEpochOffsetMs || ms > kLatestMs) return {};
    return FileTime::FromTicks(static_cast<uint64_t>(ms + kEpochOffsetMs) * kTicksPerMs);
}

std::optional<int64_t> ParseDecimal(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by ptr != end.
    // A number too large for 64 bits sets ec. A leading minus is accepted, a leading plus or space
    // is not.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string ReadableDate(int64_t unixMs) {
    // Rounds down for times before 1970 too: -1 ms gives second -1 and -1001 ms gives -2, where
    // plain division would give 0 and -1.
    const int64_t seconds = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
    std::tm t{};
    if (!LocalTimeFields(seconds, t)) return {};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (t.tm_mon < 0 || t.tm_mon > 11) return {};
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %d, %d %d:%02d:%02d %s", kMonths[t.tm_mon], t.tm_mday,
                  t.tm_year + 1900, hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::string IsoLocalTime(int64_t unixSeconds) {
    if (unixSeconds == 0) return {};
    std::tm t{};
    if (!LocalTimeFields(unixSeconds, t)) return {};
    const long offset = t.tm_gmtoff;
    // The sign is printed separately, so hours and minutes come from the absolute offset: -12600
    // seconds is 210 minutes, written "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return buf;
}

}  // namespace parvox
