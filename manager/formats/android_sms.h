// One sms element of the Android SMS backup XML, as read from or written to the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvox {

// Texts in UTF-8; absent attributes are empty or 0.
struct AndroidSms {
    uint64_t number = 0;  // reading: 1 for the file's first sms or mms element
    uint64_t line = 0;    // reading: the line where its tag starts
    std::string address;
    std::string contactName;
    std::string body;
    std::optional<int64_t> date;  // milliseconds since 1970 UTC; nothing when absent or no number
    int type = 0;                 // 0 when absent or no number
    bool read = false;            // read="1"
    friend bool operator==(const AndroidSms&, const AndroidSms&) = default;
};

}  // namespace parvox
