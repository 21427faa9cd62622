/*
 * Renders one message as a single text block, pulling the time from a separate narrow-character
 * formatter and widening it into the block.
 */
#include "transfer/text_listing.h"

namespace parvox {
namespace {

// Copies each char to one UTF-16 unit without decoding, which is correct only for ASCII.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::string FormatMobileTimeText(FileTime deliveryTime) {
    std::tm f{};
    if (!FileTimeToLocalFields(deliveryTime, f)) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "2024-1".
    return std::to_string(f.tm_year + 1900) + "-" + std::to_string(f.tm_mon + 1) + "-" +
           std::to_string(f.tm_mday) + " " + std::to_string(f.tm_hour) + ":" +
           std::to_string(f.tm_min) + ":" + std::to_string(f.tm_sec);
}

std::u16string FormatMobileListingBlock(const MobileListingEntry& e) {
    std::u16string out;
    // A sender with only a name or only an address gets the bare line.
    if (!e.senderAddress.empty() && !e.senderName.empty()) {
        out += u"Sender: \"" + e.senderName + u"\" <" + e.senderAddress + u">\r\n";
    } else {
        out += u"Sender:\r\n";
    }
    out += u"Recipients: ";
    for (const auto& r : e.recipients) out += u"\"" + r.name + u"\" <" + r.address + u">;";
    out += u"\r\n";
    out += u"Time: " + Ascii(FormatMobileTimeText(e.deliveryTime)) + u"\r\n";
    out += u"Content:\r\n" + e.text + u"\r\n\r\n";
    return out;
}

}  // namespace parvox
