#include "manager/database/edits.h"

#include "manager/database/changes.h"

#include <sqlite3.h>

namespace parvox {
namespace {

void DeleteEach(CSqliteDb& db, const std::vector<int32_t>& msgIds, Outcomes& messages,
                std::vector<int32_t>* notFound = nullptr) {
    for (int32_t id : msgIds) {
        const size_t failures = messages.size();
        RunChange(db, kDeleteMessageSql, {CSqliteParam::Int(id)}, messages);
        if (notFound && messages.size() == failures && sqlite3_changes(db.connection) == 0)
            notFound->push_back(id);
        RunChange(db, kDeleteMessageRecipientsSql, {CSqliteParam::Int(id)}, messages);
    }
}

}  // namespace

Outcomes DeleteContactMessages(CSqliteDb& db, const std::string& address) {
    Outcomes messages;
    BeginTransaction(db);
    // The ids are taken first: the recipient rows that tie a sent message to the contact go
    // with the messages, so they cannot be asked afterwards.
    const auto rows = SqliteQuery(db, kContactMessageIdsSql,
                                  {CSqliteParam::Text(address), CSqliteParam::Text(address),
                                   CSqliteParam::Text(address)});
    if (!rows) {
        Outcome failure = ErrorOccurred(db);
        RollbackTransaction(db);
        messages.push_back(std::move(failure));
    } else {
        std::vector<int32_t> ids;
        ids.reserve(rows->size());
        for (const CSqliteRow& row : *rows) ids.push_back(GetInt(row, "MsgID"));
        DeleteEach(db, ids, messages);
    }
    CommitChanges(db, messages);
    return messages;
}

Outcomes DeleteMessages(CSqliteDb& db, const std::vector<int32_t>& msgIds,
                        std::vector<int32_t>* notFound) {
    Outcomes messages;
    BeginTransaction(db);
    DeleteEach(db, msgIds, messages, notFound);
    CommitChanges(db, messages);
    return messages;
}

std::optional<Outcome> SaveMessageText(CSqliteDb& db, int32_t msgId, const std::string& text,
                                       bool* found) {
    const bool ok =
        SqliteExec(db, kSaveTextSql, {CSqliteParam::Text(text), CSqliteParam::Int(msgId)});
    if (found) *found = ok && sqlite3_changes(db.connection) > 0;
    if (ok) return std::nullopt;
    return ErrorOccurred(db);
}

}  // namespace parvox
