/*
 * Compares the phone's readable listing of a message with the exact expected text. Each test fixes
 * the time zone first, because the delivery time is printed as local time.
 */
#include "tests/support/time_zone.h"
#include "transfer/text_listing.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::ScopedTimeZone;

// 2010-03-04 05:06:07 UTC: every field but the year below 10.
constexpr int64_t kEarlyFields = 1267679167;

TEST(MobileListing, BlockByteForByte) {
    ScopedTimeZone tz("UTC");
    MobileListingEntry e;
    e.senderName = u"Anna";
    e.senderAddress = u"+4912345";
    e.recipients = {{u"Bob", u"555"}, {u"", u"556"}};
    e.deliveryTime = UnixSecondsToFileTime(kEarlyFields);
    e.text = u"Hi\nthere\n";
    EXPECT_EQ(FormatMobileListingBlock(e),
              u"Sender: \"Anna\" <+4912345>\r\n"
              u"Recipients: \"Bob\" <555>;\"\" <556>;\r\n"
              u"Time: 2010-3-4 5:6:7\r\n"
              u"Content:\r\nHi\nthere\n\r\n\r\n");
}

// Without a sender name the address is not printed either, and the line ends right after the
// colon, while an empty recipient list keeps its space.
TEST(MobileListing, EmptySenderNameAndNoRecipients) {
    ScopedTimeZone tz("Europe/Berlin");
    MobileListingEntry e;
    e.senderAddress = u"+4912345";
    e.deliveryTime = UnixSecondsToFileTime(kEarlyFields);  // 06:06:07 in Berlin
    EXPECT_EQ(FormatMobileListingBlock(e),
              u"Sender:\r\nRecipients: \r\nTime: 2010-3-4 6:6:7\r\nContent:\r\n\r\n\r\n");
}

}  // namespace
}  // namespace parvox
