// Messages with long texts without spaces, inserted straight into a PC message database (an
// import of such a file takes longer than what the tests and benchmarks look at).
#pragma once

#include <cstdint>
#include <string>

namespace parvox::test {

// SQL inserting `count` messages from Ann (+111) into Inbox, one minute apart from
// 2009-05-01 10:00:00, each text "mNN-" followed by `length` times 'x'.
inline std::string LongMessagesSql(int count, int64_t length) {
    // hex() of a zero blob of n bytes is 2n zero digits.
    const std::string filler = length % 2 == 0
                                   ? "replace(hex(zeroblob(" + std::to_string(length / 2) +
                                         ")), '0', 'x')"
                                   : "replace(hex(zeroblob(" + std::to_string(length / 2) +
                                         ")), '0', 'x') || 'x'";
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO SMSMsg (SendAddress, Sender, Subject, MsgClass, Folder, MTime, DTime, "
           "MsgFlag, LWDTime, HWDTime, LWMTime, HWMTime, MsgSize) SELECT '+111', 'Ann', "
           "printf('m%02d-', i) || " + filler +
           ", 'IPM.SMStext', 'Inbox', printf('2009-05-01 %02d:%02d:00', 10 + i / 60, i % 60), "
           "printf('2009-05-01 %02d:%02d:00', 10 + i / 60, i % 60), 1, 0, 0, 0, 0, 0 FROM n";
}

}  // namespace parvox::test
