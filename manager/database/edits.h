// Changes to stored messages from the tree and the pane: deleting a contact's messages,
// deleting messages by id, and saving an edited text. Each command changes all it should or
// nothing: its first failure ends it, rolled back, with one "Error occurred, %s" (the busy text
// when another program held the database past the wait).
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/statements.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

inline constexpr const char* kDeleteMessageSql = "delete from smsmsg where msgid = ?";
inline constexpr const char* kDeleteMessageRecipientsSql = "delete from msgrec where msgid = ?";
inline constexpr const char* kDeleteContactRecipientsSql =
    "delete from msgrec where recaddress = ?";
inline constexpr const char* kSaveTextSql = "update smsmsg set subject = ?  where msgid = ?";
inline constexpr const char* kMessageTextSql = "select Subject from smsmsg where msgid = ?";

inline constexpr const char* kMessagesWithRecipientSql =
    "select count(distinct MsgID) from msgrec where recaddress = ?";
// The messages received from the address that already lie in Deleted Items: left there, they
// would keep the address in the tree as a contact with an empty conversation.
inline constexpr const char* kContactDeletedItemsSql =
    "select MsgID from smsmsg where sendaddress = ? and folder like 'Wastebox%'";

// What a contact's deletion changed.
struct ContactDeletion {
    uint64_t messages = 0;       // the contact's messages (Inbox and Sent Items), deleted
    uint64_t deletedItems = 0;   // its received messages in Deleted Items, deleted too
    uint64_t otherMessages = 0;  // messages that stay, whose recipients the address left
};

// The question before a contact's deletion: string 109, and when received messages of the
// contact lie in Deleted Items, a second line that says they go too, with their number.
std::string DeleteContactQuestion(const ContactDeletion& planned);

// What DeleteContactMessages would change now, read without changing anything; nothing when
// the query failed (with the connection's last error set).
std::optional<ContactDeletion> CountContactDeletion(CSqliteDb& db, const std::string& address);

// Deletes exactly the contact's messages (Inbox and Sent Items) and the messages received from
// it that lie in Deleted Items, each with all its recipient rows, and every other recipient row
// with the contact's address: the messages that stay (Drafts, Outbox, and in Deleted Items the
// messages sent to the contact) keep their texts and their other recipients, and the contact
// leaves the tree. Nothing, or the one failure. With `done` given, a deletion that took place
// fills it in.
Outcomes DeleteContactMessages(CSqliteDb& db, const std::string& address,
                               ContactDeletion* done = nullptr);

// Deletes each message and its recipient rows, in the order given; nothing, or the one failure.
// With `notFound` given and the deletion done, the ids that named no message are appended to
// it (so the messages deleted are the others).
Outcomes DeleteMessages(CSqliteDb& db, const std::vector<int64_t>& msgIds,
                        std::vector<int64_t>* notFound = nullptr);

// Stores the new text (also when empty), one statement without a transaction of its own. A text
// longer than a transfer file carries (kMaxTextBytes) is refused and nothing changes. With
// `found` given, it tells whether a message has that id (false after a failure).
std::optional<Outcome> SaveMessageText(CSqliteDb& db, int64_t msgId, const std::string& text,
                                       bool* found = nullptr);

// The bytes a typed text is stored as: its lines joined by CR LF, whether CR LF, LF or CR ended
// them as typed. A text whose lines are the stored text's lines keeps the stored bytes, so that
// saving an unchanged text writes the same bytes again, whatever its line ends.
std::string TextToStore(std::string_view typed, std::string_view stored);

// Saves a typed text (code page bytes) as TextToStore makes it of the message's stored text:
// what the window's edit dialog and `parvox edit` both store. `found` as for SaveMessageText.
std::optional<Outcome> SaveEditedText(CSqliteDb& db, int64_t msgId, std::string_view typed,
                                      bool* found = nullptr);

}  // namespace parvox
