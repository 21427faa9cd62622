/*
 * Renders one message as listing text: each line has its own function, and the block function
 * joins them in the order sender, recipients, time, content.
 */
#include "manager/database/listing.h"

#include "manager/database/time_text.h"

namespace parvox {

std::string ManagerSenderLine(const CSmsRec& rec) {
    // Either half missing drops both: a name without an address still gives the bare label.
    if (rec.Sender.empty() || rec.SendAddress.empty()) return "Sender:\r\n";
    return "Sender:\"" + rec.Sender + "\" <" + rec.SendAddress + ">\r\n";
}

std::string ManagerRecipientLine(const CSmsRecRecipients& recipients) {
    std::string out = "Recipients:";
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) out += ';';
        // The trailing space stays before the separator, so two entries read "A" <1> ;"B" <2> and
        // a space.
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

// The second CRLF is the empty line closing the block.
std::string ManagerContentLine(const CSmsRec& rec) { return "Content:" + rec.Subject + "\r\n\r\n"; }

std::string FormatManagerListingBlock(const CSmsRec& rec, const CSmsRecRecipients& recipients) {
    return ManagerSenderLine(rec) + ManagerRecipientLine(recipients) + ManagerTimeLine(rec) +
           ManagerContentLine(rec);
}

}  // namespace parvox
