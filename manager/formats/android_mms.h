// The pieces of one mms element of the Android SMS backup XML as the reader hands them over:
// the element's attributes, then each part and each address as they come, then its end.
//
//   <mms date=".." msg_box="1" address="+49..~+49.." sub=".." read="1" contact_name="A, B" ..>
//     <parts><part seq="0" ct="image/jpeg" name=".." cl=".." cid=".." text="null" data="BASE64"/>
//     </parts>
//     <addrs><addr address="+49.." type="137" charset="106"/></addrs>
//   </mms>
#pragma once

#include "manager/database/mms_attributes.h"

#include <cstdint>
#include <optional>

namespace parvox {

struct AndroidMmsElement {
    uint64_t number = 0;  // 1 for the file's first sms or mms element
    uint64_t line = 0;    // where its tag starts
    MmsAttributes attributes;
};

struct AndroidMmsPart {
    uint64_t line = 0;
    // Every attribute but data, whose bytes went to the reader's PartDataSink under dataToken.
    MmsAttributes attributes;
    std::optional<uint64_t> dataToken;  // nothing when the part has no data attribute
};

struct AndroidMmsAddr {
    uint64_t line = 0;
    MmsAttributes attributes;
};

// The addr types of the MMS header fields they come from.
inline constexpr int kMmsAddrFrom = 137;
inline constexpr int kMmsAddrTo = 151;
inline constexpr int kMmsAddrCc = 130;
inline constexpr int kMmsAddrBcc = 129;

}  // namespace parvox
