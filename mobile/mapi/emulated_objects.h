// The emulated store's objects behind the messaging-API interfaces. Each holds the phone's
// connection and the row id it stands for; every change is committed before the call returns.
// Internal to mobile/mapi.
#pragma once

#include "mobile/mapi/mapi.h"
#include "mobile/mapi/phone_db.h"

#include <memory>

namespace parvox::mapi {

using PhoneDbPtr = std::shared_ptr<PhoneDb>;

// Rows keyed by ascending row id; the table remembers the last id it returned, so rows added
// after it was made still appear (recipient tables excepted), and each query costs the same
// wherever it stands.
class EmulatedTable : public IMAPITable {
public:
    EmulatedTable(PhoneDbPtr db, SPropTagArray defaultColumns)
        : db_(std::move(db)), columns_(std::move(defaultColumns)) {}

    HRESULT SetColumns(const SPropTagArray& columns, uint32_t flags) override;
    HRESULT GetRowCount(uint32_t flags, uint32_t& count) override;
    HRESULT SeekRow(uint32_t bookmark, int32_t rowCount, int32_t* rowsSought) override;
    HRESULT QueryRows(int32_t rowCount, uint32_t flags, SRowSet& rows) override;
    HRESULT FindRow(const SRestriction& restriction, uint32_t bookmark, uint32_t flags) override;

    struct FullRow {
        int64_t id = 0;
        SRow props;  // every property the row has
    };

protected:
    // Up to `limit` rows with ids above `afterId`, ascending; false on a database error.
    virtual bool Fetch(int64_t afterId, int limit, std::vector<FullRow>& rows) = 0;
    virtual bool Count(uint32_t& count) = 0;
    // The id of the first row above `afterId` that matches (an equality restriction), or 0;
    // false on a database error. This one reads the rows in order; a table with an index for
    // the property looks it up instead.
    virtual bool Find(const SRestriction& restriction, int64_t afterId, int64_t& found);

    // Runs a "SELECT count(*)" query, with `key` bound to ?1 when the SQL has it.
    bool CountRows(const char* sql, uint32_t& count, int64_t key = 0);

    PhoneDbPtr db_;

private:
    SPropTagArray columns_;
    int64_t cursor_ = 0;
};

std::unique_ptr<IMAPITable> MakeStoresTable(PhoneDbPtr db);
std::unique_ptr<IMAPITable> MakeHierarchyTable(PhoneDbPtr db, int64_t folderId);
std::unique_ptr<IMAPITable> MakeContentsTable(PhoneDbPtr db, int64_t folderId);
// The recipients the message has now, read in one query and kept by the table; a message not
// yet stored has none. MAPI_E_NO_RECIPIENTS for a stored message without recipients.
HRESULT MakeRecipientTable(PhoneDbPtr db, int64_t messageId, std::unique_ptr<IMAPITable>& table);

// A message; a new one (id 0) enters its folder with its first change.
std::unique_ptr<IMessage> MakeMessage(PhoneDbPtr db, int64_t folderId, int64_t messageId);
std::unique_ptr<IMAPIFolder> MakeFolder(PhoneDbPtr db, int64_t storeId, int64_t folderId);
std::unique_ptr<IMsgStore> MakeStore(PhoneDbPtr db, int64_t storeId);
std::unique_ptr<IMAPISession> MakeSession(PhoneDbPtr db);

// Shared by the objects: the values of a row's columns as properties.
SPropValue TextOrError(const Query& q, int column, uint32_t tag);
SPropValue LongOrError(const Query& q, int column, uint32_t tag);
SPropValue TimeOrError(const Query& q, int column, uint32_t tag);

// A message's stored columns, in the order MessageProps reads them.
#define PARVOX_MESSAGE_COLUMNS "flags, subject, mtime, dtime, class, sender_address, sender_name, size"
// Every property of message `id`: its entry id, then the PARVOX_MESSAGE_COLUMNS of the query's
// current row, which start at column `first`.
SRow MessageProps(const Query& q, int first, int64_t id);

// The values for the asked tags out of everything the object has; missing ones error-typed.
SPropValueArray Project(const SPropValueArray& all, const SPropTagArray& tags);
// The same, taking the values out of `all`.
SPropValueArray Project(SPropValueArray&& all, const SPropTagArray& tags);

// A row of values, each moved in (a braced list would copy them).
template <typename... Values>
SRow MakeRow(Values&&... values) {
    SRow row;
    row.reserve(sizeof...(Values));
    (row.push_back(std::forward<Values>(values)), ...);
    return row;
}

}  // namespace parvox::mapi
