// The phone's plain-text listing of messages. Lines end with CRLF; an empty line follows every
// block.
#pragma once

#include "platform/filetime.h"

#include <string>
#include <vector>

namespace parvox {

// A block is built as one wide text, converted and written at once.
struct MobileListingEntry {
    std::u16string senderName;
    std::u16string senderAddress;
    struct Recipient {
        std::u16string name;
        std::u16string address;
    };
    std::vector<Recipient> recipients;
    FileTime deliveryTime;
    std::u16string text;
};

// "%d-%d-%d %d:%d:%d" of the local delivery time, no leading zeros; empty when unconvertible.
std::string FormatMobileTimeText(FileTime deliveryTime);
std::u16string FormatMobileListingBlock(const MobileListingEntry& entry);

}  // namespace parvox
