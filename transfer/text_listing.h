// The plain-text listing of messages, in the phone's form and in the PC's form. Lines end with
// CRLF; an empty line follows every block.
#pragma once

#include "platform/filetime.h"
#include "transfer/record.h"

#include <string>
#include <vector>

namespace parvox {

// ---- The phone's block: built as one wide text, converted and written at once.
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

// ---- The PC's block, written one line at a time (the caller reads the recipients in between).
std::string ManagerSenderLine(const CSmsRec& rec);
std::string ManagerRecipientLine(const CSmsRecRecipients& recipients);
// "Time:" and FormatTimeText of the delivery time; nothing after the label when there is none.
std::string ManagerTimeLine(const CSmsRec& rec);
std::string ManagerContentLine(const CSmsRec& rec);

// The four lines of one PC block, concatenated.
std::string FormatManagerListingBlock(const CSmsRec& rec, const CSmsRecRecipients& recipients);

}  // namespace parvox
