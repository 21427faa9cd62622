// The PC's plain-text listing of messages: four lines a message, each ending with CRLF, and an
// empty line after the block. Written one line at a time (the caller reads the recipients in
// between).
#pragma once

#include "transfer/record.h"

#include <string>

namespace parvox {

std::string ManagerSenderLine(const CSmsRec& rec);
std::string ManagerRecipientLine(const CSmsRecRecipients& recipients);
// "Time:" and FormatTimeText of the delivery time; nothing after the label when there is none.
std::string ManagerTimeLine(const CSmsRec& rec);
std::string ManagerContentLine(const CSmsRec& rec);

// The four lines of one PC block, concatenated.
std::string FormatManagerListingBlock(const CSmsRec& rec, const CSmsRecRecipients& recipients);

}  // namespace parvox
