// Everything a phone holds, as one text: each folder's path in backup order, then its messages
// with every property and recipient. Two phones with equal dumps hold the same messages.
#pragma once

#include "mobile/store/folder_walk.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace parvox::test {

inline std::string DumpStore(mapi::IMessagingSystem& phone) {
    CSmsStore store(phone, u"SMS");
    std::string out;
    const bool walked = ForEachFolder(store, [&](CSmsFolder& folder) {
        out += "folder " + WideToUtf8(folder.GetPath()) + "\n";
        CSmsMessageList* list = folder.GetMessageList();
        if (!list || !list->Reset()) return false;
        while (list->Next()) {
            CSmsMessage& m = *list->Current();
            out += "  " + std::to_string(m.DeliveryTime().Ticks()) + " " +
                   std::to_string(m.LastModificationTime().Ticks()) + " " +
                   std::to_string(m.Flags()) + " " + std::to_string(m.Size()) + " <" +
                   WideToUtf8(m.SenderName()) + "|" + WideToUtf8(m.SenderAddress()) + "> " +
                   WideToUtf8(m.Text()) + "\n";
            if (const CSmsMessage::Recipients* recipients = m.GetRecipients())
                for (const CSmsRecipient& r : *recipients)
                    out += "    to " + WideToUtf8(r.name) + "|" + WideToUtf8(r.address) + "|" +
                           std::to_string(r.type) + "\n";
        }
        return !list->Failed();
    });
    EXPECT_TRUE(walked);
    return out;
}

}  // namespace parvox::test
