#include "manager/database/edits.h"

#include "manager/database/changes.h"
#include "manager/database/search_index.h"
#include "manager/database/strings.h"
#include "transfer/reader.h"

#include <set>

namespace parvox {
namespace {

// The lines of a text, whichever of CR LF, LF or CR ends each; n line ends make n + 1 lines.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The ids a query of MsgID gives; nothing when it failed.
std::optional<std::vector<int64_t>> MessageIds(CSqliteDb& db, const std::string& sql,
                                               const CSqliteParams& params) {
    const auto rows = SqliteQuery(db, sql, params);
    if (!rows) return std::nullopt;
    std::vector<int64_t> ids;
    ids.reserve(rows->size());
    for (const CSqliteRow& row : *rows) ids.push_back(GetInt64(row, "MsgID"));
    return ids;
}

// The ids of the contact's messages (Inbox and Sent Items); nothing when the query failed.
std::optional<std::vector<int64_t>> ContactMessageIds(CSqliteDb& db, const std::string& address) {
    return MessageIds(db, kContactMessageIdsSql, ContactParams(address));
}

// The ids of the messages received from the contact that lie in Deleted Items.
std::optional<std::vector<int64_t>> DeletedItemIds(CSqliteDb& db, const std::string& address) {
    return MessageIds(db, kContactDeletedItemsSql, {CSqliteParam::Text(address)});
}

// Writers take the search index's waiting changes in as they change messages, so that a search
// (which never writes) seldom has changes to read beside the index. A failure leaves them
// waiting; the change itself stands.
void TakeInSearchChanges(CSqliteDb& db) { ApplySearchChanges(db); }

// Deletes each message with its recipient rows; false at the first failed statement.
bool DeleteEach(CSqliteDb& db, const std::vector<int64_t>& msgIds,
                std::vector<int64_t>* notFound = nullptr) {
    for (int64_t id : msgIds) {
        if (!SqliteExec(db, kDeleteMessageSql, {CSqliteParam::Int64(id)})) return false;
        if (notFound && SqliteChanges(db) == 0) notFound->push_back(id);
        if (!SqliteExec(db, kDeleteMessageRecipientsSql, {CSqliteParam::Int64(id)})) return false;
    }
    return true;
}

}  // namespace

Outcomes DeleteContactMessages(CSqliteDb& db, const std::string& address,
                               ContactDeletion* done) {
    ContactDeletion counted;
    Outcomes failure = ChangeAllOrNothing(db, [&]() -> bool {
        // The ids are taken first: the recipient rows that tie a sent message to the contact
        // go with the messages, so they cannot be asked afterwards.
        const auto ids = ContactMessageIds(db, address);
        const auto deletedItems = DeletedItemIds(db, address);
        if (!ids || !deletedItems) return false;
        counted.messages = ids->size();
        counted.deletedItems = deletedItems->size();
        if (!DeleteEach(db, *ids) || !DeleteEach(db, *deletedItems)) return false;
        // The address also leaves the messages that stay (drafts, outbox, deleted items), so
        // that the contact is gone from the tree; their texts and other recipients remain.
        int32_t others = 0;
        if (done && SqliteQueryInt(db, kMessagesWithRecipientSql, others,
                                   {CSqliteParam::Text(address)}) == -1)
            return false;
        counted.otherMessages = static_cast<uint64_t>(others);
        if (!SqliteExec(db, kDeleteContactRecipientsSql, {CSqliteParam::Text(address)}))
            return false;
        TakeInSearchChanges(db);
        return true;
    });
    if (done && failure.empty()) *done = counted;
    return failure;
}

std::optional<ContactDeletion> CountContactDeletion(CSqliteDb& db, const std::string& address) {
    const auto ids = ContactMessageIds(db, address);
    const auto deletedItems = DeletedItemIds(db, address);
    if (!ids || !deletedItems) return std::nullopt;
    const auto named = SqliteQuery(db, "select distinct MsgID from msgrec where recaddress = ?",
                                   {CSqliteParam::Text(address)});
    if (!named) return std::nullopt;
    std::set<int64_t> own(ids->begin(), ids->end());
    own.insert(deletedItems->begin(), deletedItems->end());
    ContactDeletion counted;
    counted.messages = ids->size();
    counted.deletedItems = deletedItems->size();
    for (const CSqliteRow& row : *named) counted.otherMessages += own.count(GetInt64(row, "MsgID")) == 0;
    return counted;
}

std::string DeleteContactQuestion(const ContactDeletion& planned) {
    std::string question = strings::kIds109ConfirmDeleteContact;
    if (planned.deletedItems == 1)
        question += "\nIts 1 received message in Deleted Items is deleted too.";
    else if (planned.deletedItems > 1)
        question += "\nIts " + std::to_string(planned.deletedItems) +
                    " received messages in Deleted Items are deleted too.";
    return question;
}

Outcomes DeleteMessages(CSqliteDb& db, const std::vector<int64_t>& msgIds,
                        std::vector<int64_t>* notFound) {
    std::vector<int64_t> missing;
    Outcomes failure = ChangeAllOrNothing(db, [&] {
        if (!DeleteEach(db, msgIds, &missing)) return false;
        TakeInSearchChanges(db);
        return true;
    });
    // Ids are reported missing only when the deletion they were part of took place.
    if (notFound && failure.empty())
        notFound->insert(notFound->end(), missing.begin(), missing.end());
    return failure;
}

std::optional<Outcome> SaveMessageText(CSqliteDb& db, int64_t msgId, const std::string& text,
                                       bool* found) {
    if (found) *found = false;
    // A text that no transfer file can carry would make every later export unreadable.
    if (text.size() > kMaxTextBytes)
        return Outcome{std::string("Error occurred, ") + RecordReadText(RecordRead::TextTooLong),
                       true};
    const bool ok =
        SqliteExec(db, kSaveTextSql, {CSqliteParam::Text(text), CSqliteParam::Int64(msgId)});
    if (found) *found = ok && SqliteChanges(db) > 0;
    if (ok) {
        TakeInSearchChanges(db);
        return std::nullopt;
    }
    return ErrorOccurred(db);
}

std::string TextToStore(std::string_view typed, std::string_view stored) {
    const std::vector<std::string_view> lines = Lines(typed);
    if (lines == Lines(stored)) return std::string(stored);
    std::string out;
    out.reserve(typed.size() + lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::optional<Outcome> SaveEditedText(CSqliteDb& db, int64_t msgId, std::string_view typed,
                                      bool* found) {
    if (found) *found = false;
    const auto rows = SqliteQuery(db, kMessageTextSql, {CSqliteParam::Int64(msgId)});
    if (!rows) return ErrorOccurred(db);
    // A message that is gone is not found; nothing is written.
    if (rows->empty()) return std::nullopt;
    return SaveMessageText(db, msgId, TextToStore(typed, GetText(rows->front(), "Subject")),
                           found);
}

}  // namespace parvox
