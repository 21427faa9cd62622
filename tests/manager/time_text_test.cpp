#include "manager/database/time_text.h"
#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::ScopedTimeZone;

TEST(TimeText, FormatIsZeroPaddedLocalTime) {
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(FormatTimeText(1262304000 + 3723), "2010-01-01 02:02:03");  // winter, UTC+1
    EXPECT_EQ(FormatTimeText(1277978400), "2010-07-01 12:00:00");          // summer, UTC+2
    EXPECT_EQ(FormatTimeText(0), "1970-01-01 01:00:00");
}

TEST(TimeText, ParseMatchesFirstTimeInText) {
    ScopedTimeZone tz("UTC");
    struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"2010-06-15 12:34:56", true, 1276605296},
        {"at 2010-6-5 1:2:3 and later", true, 1275699723},
        {"1970-01-01 00:00:00", true, 0},
        {"1969-12-31 23:59:59", false, 0},  // the calendar conversion rejects it
        {"2010/06/15 12:34:56", false, 0},
        {"", false, 0},
        {"2010-06-15", false, 0},
    };
    for (const auto& c : cases) {
        int64_t out = -5;
        EXPECT_EQ(ParseTimeText(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -5) << c.text;
    }
}

TEST(TimeText, RoundTripAcrossDaylightSavingChanges) {
    ScopedTimeZone tz("Europe/Berlin");
    // Every quarter hour through the spring change (2010-03-28 02:00 -> 03:00) and the autumn
    // change (2010-10-31 03:00 -> 02:00).
    const int64_t spring = 1269738000 - 6 * 3600;  // six hours before 2010-03-28 01:00 UTC
    const int64_t autumn = 1288486800 - 6 * 3600;  // six hours before 2010-10-31 01:00 UTC
    for (int64_t start : {spring, autumn}) {
        for (int64_t t = start; t < start + 12 * 3600; t += 900) {
            const std::string text = FormatTimeText(t);
            int64_t back = 0;
            ASSERT_TRUE(ParseTimeText(text, back)) << text;
            // The repeated autumn hour is ambiguous as text; everything else comes back exactly.
            if (text.rfind("2010-10-31 02:", 0) == 0) continue;
            EXPECT_EQ(back, t) << text;
            EXPECT_EQ(FormatTimeText(back), text);
        }
    }
    int64_t summer = 0;
    ASSERT_TRUE(ParseTimeText("2010-07-01 12:00:00", summer));
    EXPECT_EQ(summer, 1277978400);  // summer time, not an hour off
}

}  // namespace
}  // namespace parvox
