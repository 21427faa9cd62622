// The PC program's message and recipient records. Texts are byte strings in the code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvox {

struct CSmsRec {
    int64_t MsgID = 0;  // the database key: 64 bits, as SQLite gives them
    std::string Sender;
    std::string SendAddress;
    std::string Subject;
    std::string MsgClass;
    std::string Folder;
    uint32_t HWMTime = 0;
    uint32_t LWMTime = 0;
    int64_t MTime = 0;  // seconds since 1970 UTC; 0 means no valid time
    uint32_t HWDTime = 0;
    uint32_t LWDTime = 0;
    int64_t DTime = 0;
    int32_t MsgFlag = 0;
    int32_t MsgSize = 0;
};

struct CSmsRecRecipient {
    int64_t MsgRecID = 0;
    std::string RecAddress;
    std::string RecName;
    int32_t RecFlag = 0;
    int64_t MsgID = 0;
};

using CSmsRecRecipients = std::vector<CSmsRecRecipient>;

}  // namespace parvox
