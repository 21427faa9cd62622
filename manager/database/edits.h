// Changes to stored messages from the tree and the pane: deleting a contact's messages,
// deleting messages by id, and saving an edited text. Each failure is reported as
// "Error occurred, %s"; the command goes on with its remaining statements, as the panes then
// reload from the database's actual state.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <optional>
#include <string>
#include <vector>

namespace parvox {

// The messages a contact's deletion removes: received from or sent to the contact, in the
// Inbox and in Sent Items.
inline constexpr const char* kContactMessageIdsSql =
    "select MsgID from smsmsg where (sendaddress = ? or (msgid in (select msgid from msgrec "
    "where recaddress = ? or recaddress in (select name from nametable where address = ?) ))) "
    "and (folder like 'Inbox%' or folder like 'Sentedbox%')";
inline constexpr const char* kDeleteMessageSql = "delete from smsmsg where msgid = ?";
inline constexpr const char* kDeleteMessageRecipientsSql = "delete from msgrec where msgid = ?";
inline constexpr const char* kSaveTextSql = "update smsmsg set subject = ?  where msgid = ?";

// Deletes exactly the contact's messages (Inbox and Sent Items) with all their recipient rows;
// recipient rows of the messages that stay are kept.
Outcomes DeleteContactMessages(CSqliteDb& db, const std::string& address);

// Deletes each message and its recipient rows, in the order given. With `notFound` given, the
// ids whose deletion found no message are appended to it (ids whose statement failed are not:
// their failure is in the outcomes).
Outcomes DeleteMessages(CSqliteDb& db, const std::vector<int32_t>& msgIds,
                        std::vector<int32_t>* notFound = nullptr);

// Stores the new text (also when empty), without a transaction of its own. With `found` given,
// it tells whether a message has that id (false after a failure).
std::optional<Outcome> SaveMessageText(CSqliteDb& db, int32_t msgId, const std::string& text,
                                       bool* found = nullptr);

}  // namespace parvox
