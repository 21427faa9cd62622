/*
 * Checks the conversions between Unix seconds, FileTime ticks and local calendar fields, and the
 * trimming of white space. Tests that involve the time zone set it themselves, so the results do
 * not depend on the machine's zone.
 */
#include "platform/filetime.h"
#include "platform/trim.h"
#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using TimeZone = test::ScopedTimeZone;

TEST(FileTime, UnixEpochAndBack) {
    const FileTime epoch = UnixSecondsToFileTime(0);
    // Ticks are 100 ns long and count from 1601-01-01: the 11644473600 seconds up to 1970, times
    // 10000000.
    EXPECT_EQ(epoch.Ticks(), 116444736000000000ULL);
    EXPECT_EQ(FileTimeToUnixSeconds(epoch), 0);
    // 2010-06-15 12:34:56 UTC
    const int64_t t = 1276605296;
    EXPECT_EQ(FileTimeToUnixSeconds(UnixSecondsToFileTime(t)), t);
    // Sub-second ticks are dropped, not rounded up.
    EXPECT_EQ(FileTimeToUnixSeconds(FileTime::FromTicks(UnixSecondsToFileTime(t).Ticks() + 9999999)), t);
}

TEST(FileTime, CalendarTimeRejectsBefore1970AndZero) {
    TimeZone tz("UTC");
    int64_t out = 42;
    EXPECT_FALSE(FileTimeToCalendarTime(FileTime{}, out));  // 1601
    // One second before the epoch is refused, while the epoch itself, whose result is 0, is a
    // success. Only the return value tells them apart.
    EXPECT_FALSE(FileTimeToCalendarTime(UnixSecondsToFileTime(-1), out));
    EXPECT_TRUE(FileTimeToCalendarTime(UnixSecondsToFileTime(0), out));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(FileTimeToCalendarTime(UnixSecondsToFileTime(1276605296), out));
    EXPECT_EQ(out, 1276605296);
}

TEST(FileTime, LocalFieldsHonourTimeZoneAndDaylightSaving) {
    TimeZone tz("Europe/Berlin");
    std::tm f{};
    // 2010-07-01 10:00:00 UTC is 12:00 summer time in Berlin; 2010-01-01 10:00 UTC is 11:00.
    ASSERT_TRUE(LocalTimeFields(1277978400, f));
    EXPECT_EQ(f.tm_hour, 12);
    ASSERT_TRUE(FileTimeToLocalFields(UnixSecondsToFileTime(1262340000), f));
    EXPECT_EQ(f.tm_hour, 11);
    int64_t back = 0;
    // The calendar time stays in UTC seconds: Berlin's two hours of summer offset must not show up
    // in it.
    ASSERT_TRUE(FileTimeToCalendarTime(UnixSecondsToFileTime(1277978400), back));
    EXPECT_EQ(back, 1277978400);
}

TEST(Trim, RemovesSurroundingWhiteSpaceOnly) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(u"  x.bak "), u"x.bak");
}

}  // namespace
}  // namespace parvox
