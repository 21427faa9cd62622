// What the message pane shows of the MMS on a page beside their text: each one's parts (for its
// pictures and attachment lines), whether it is a group conversation, and then its members.
// No Qt. Read on the thread that owns the connection, after the page itself (pane.h).
#pragma once

#include "manager/database/mms_parts.h"
#include "manager/database/pane.h"
#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvox {

// One message of the page; empty (no parts, no group) for a message that is no MMS.
struct PageMms {
    std::vector<MmsPart> parts;  // every part in file order, the text and layout ones included
    bool group = false;
    std::string members;  // a group's members (GroupMembersText), in the code page
    bool IsMms() const { return !parts.empty() || group; }
};

// One entry per message of the page, in its order. Nothing on a failure (the reason in the
// connection's last error).
std::optional<std::vector<PageMms>> LoadPageMms(CSqliteDb& db,
                                                const std::vector<PageMessage>& messages);

// An MMS is a group conversation when its addresses (from, to, cc, bcc; each address once)
// are more than two: the sender, the phone's owner and at least one more.
inline constexpr int64_t kGroupAddressCount = 3;

// Every member of a group as its header shows them: the sender, then each recipient, each
// address once in that order, "Name<address>" or the address alone without a name, joined by
// ", ". Code-page bytes, as the other header texts.
std::string GroupMembersText(const CSmsRec& rec, const CSmsRecRecipients& recipients);

// The parts people open or save: all but the text and the layout.
std::vector<MmsPart> AttachmentsOf(const std::vector<MmsPart>& parts);

}  // namespace parvox
