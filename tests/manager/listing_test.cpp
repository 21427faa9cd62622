#include "manager/database/listing.h"
#include "manager/database/time_text.h"
#include "tests/support/time_zone.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

using test::ScopedTimeZone;

// 2010-03-04 05:06:07 UTC: every field but the year below 10.
constexpr int64_t kEarlyFields = 1267679167;

TEST(ManagerListing, BlockByteForByte) {
    ScopedTimeZone tz("UTC");
    CSmsRec rec;
    rec.Sender = "Anna";
    rec.SendAddress = "+4912345";
    rec.DTime = kEarlyFields;
    rec.Subject = "Hi\n";
    CSmsRecRecipients r(2);
    r[0].RecName = "Bob";
    r[0].RecAddress = "555";
    r[1].RecAddress = "556";
    EXPECT_EQ(FormatManagerListingBlock(rec, r),
              "Sender:\"Anna\" <+4912345>\r\n"
              "Recipients:\"Bob\" <555> ;\"\" <556> \r\n"
              "Time:2010-03-04 05:06:07\r\n"
              "Content:Hi\n\r\n\r\n");
}

TEST(ManagerListing, MissingSenderPartsRecipientsAndTime) {
    ScopedTimeZone tz("Europe/Berlin");
    CSmsRec rec;
    rec.Sender = "Anna";  // no address: no sender shown
    rec.Subject = "x";
    // No delivery time shows no time, not the first second of 1970.
    EXPECT_EQ(FormatManagerListingBlock(rec, {}),
              "Sender:\r\nRecipients:\r\nTime:\r\nContent:x\r\n\r\n");
    // A stored summer time prints as stored.
    int64_t summer = 0;
    ASSERT_TRUE(ParseTimeText("2010-07-01 12:00:00", summer));
    rec.DTime = summer;
    EXPECT_EQ(ManagerTimeLine(rec), "Time:2010-07-01 12:00:00\r\n");
}

}  // namespace
}  // namespace parvox
