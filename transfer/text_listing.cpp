#include "transfer/text_listing.h"

#include "transfer/time_text.h"

namespace parvox {
namespace {

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::string FormatMobileTimeText(FileTime deliveryTime) {
    std::tm f{};
    if (!FileTimeToLocalFields(deliveryTime, f)) return {};
    return std::to_string(f.tm_year + 1900) + "-" + std::to_string(f.tm_mon + 1) + "-" +
           std::to_string(f.tm_mday) + " " + std::to_string(f.tm_hour) + ":" +
           std::to_string(f.tm_min) + ":" + std::to_string(f.tm_sec);
}

std::u16string FormatMobileListingBlock(const MobileListingEntry& e) {
    std::u16string out;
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

std::string ManagerSenderLine(const CSmsRec& rec) {
    if (rec.Sender.empty() || rec.SendAddress.empty()) return "Sender:\r\n";
    return "Sender:\"" + rec.Sender + "\" <" + rec.SendAddress + ">\r\n";
}

std::string ManagerRecipientLine(const CSmsRecRecipients& recipients) {
    std::string out = "Recipients:";
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) out += ';';
        out += "\"" + recipients[i].RecName + "\" <" + recipients[i].RecAddress + "> ";
    }
    out += "\r\n";
    return out;
}

std::string ManagerTimeLine(const CSmsRec& rec) {
    // A message without a delivery time shows no time rather than the first second of 1970.
    const std::string time = rec.DTime != 0 ? FormatTimeText(rec.DTime) : std::string();
    return "Time:" + time + "\r\n";
}

std::string ManagerContentLine(const CSmsRec& rec) { return "Content:" + rec.Subject + "\r\n\r\n"; }

std::string FormatManagerListingBlock(const CSmsRec& rec, const CSmsRecRecipients& recipients) {
    return ManagerSenderLine(rec) + ManagerRecipientLine(recipients) + ManagerTimeLine(rec) +
           ManagerContentLine(rec);
}

}  // namespace parvox
