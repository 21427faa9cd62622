#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/folder_walk.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "platform/filetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace parvox::test {
namespace {

// However many messages are seeded, their delivery times spread over the same five years
// (from 1 June 2009, UTC), each its own: times a phone could hold, at any count.
TEST(PhoneSeed, AnyNumberOfMessagesSpreadsOverTheSameFiveYearsEachAtItsOwnTime) {
    const uint64_t from = UnixSecondsToFileTime(1243814400).Ticks();
    const uint64_t span = 1826ULL * 86400 * 10000000ULL;
    for (uint32_t count : {1u, 40u, 3000u}) {
        auto phone = mapi::EmulatedPhone::InMemory();
        CSmsStore store(*phone, u"SMS");
        ASSERT_TRUE(SeedPhone(store, count, 5));
        std::vector<uint64_t> times;
        ASSERT_TRUE(ForEachFolder(store, [&](CSmsFolder& folder) {
            CSmsMessageList* list = folder.GetMessageList();
            if (!list || !list->Reset()) return false;
            while (list->Next()) times.push_back(list->Current()->DeliveryTime().Ticks());
            return true;
        }));
        ASSERT_EQ(times.size(), count);
        std::sort(times.begin(), times.end());
        EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end()) << count;
        EXPECT_GE(times.front(), from) << count;
        EXPECT_LT(times.back(), from + span) << count;
        // Spread over the span: the first in its first slot, the last in its last.
        EXPECT_LT(times.front(), from + span / count) << count;
        EXPECT_GE(times.back(), from + span / count * (count - 1)) << count;
    }
}

}  // namespace
}  // namespace parvox::test
