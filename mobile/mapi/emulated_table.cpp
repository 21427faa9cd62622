/*
 * Turns query results into property rows and serves them through tables that read by ascending row
 * id. EmulatedTable handles the cursor, the columns and the search, while each derived table
 * supplies Fetch and Count and may replace Find. The cursor is a row id and not a row number, so
 * it stays valid when rows are added or removed. Fetch delivers rows with all their properties and
 * Project cuts them down to the chosen columns, which is why FindRow can search for a property
 * that is not among the columns.
 */
#include "mobile/mapi/emulated_objects.h"

#include <algorithm>
#include <string_view>

namespace parvox::mapi {

// A NULL column becomes an error-typed value, so a caller can tell a missing text from an empty
// one.
SPropValue TextOrError(const Query& q, int column, uint32_t tag) {
    return q.IsNull(column) ? SPropValue::Error(tag) : SPropValue::Text(tag, q.Text(column));
}

SPropValue LongOrError(const Query& q, int column, uint32_t tag) {
    return q.IsNull(column) ? SPropValue::Error(tag)
                            : SPropValue::Long(tag, static_cast<int32_t>(q.Int(column)));
}

SPropValue TimeOrError(const Query& q, int column, uint32_t tag) {
    return q.IsNull(column)
               ? SPropValue::Error(tag)
               : SPropValue::Time(tag, FileTime::FromTicks(static_cast<uint64_t>(q.Int(column))));
}

// The offsets from `first` follow PARVOX_MESSAGE_COLUMNS. `first` is 0 when the query selects only
// those columns and 1 when the id stands before them, as in ContentsTable.
SRow MessageProps(const Query& q, int first, int64_t id) {
    return MakeRow(SPropValue::Binary(PR_ENTRYID, MakeEntryId(EntryKind::Message, id)),
                   LongOrError(q, first, PR_MESSAGE_FLAGS), TextOrError(q, first + 1, PR_SUBJECT_W),
                   TimeOrError(q, first + 2, PR_LAST_MODIFICATION_TIME),
                   TimeOrError(q, first + 3, PR_MESSAGE_DELIVERY_TIME),
                   TextOrError(q, first + 4, PR_MESSAGE_CLASS_W),
                   TextOrError(q, first + 5, PR_SENDER_EMAIL_ADDRESS_W),
                   TextOrError(q, first + 6, PR_SENDER_NAME_W),
                   LongOrError(q, first + 7, PR_MESSAGE_SIZE));
}

// The result has one value per tag, in the order of the tags, so callers can index it by the
// position of the tag they asked for.
SPropValueArray Project(const SPropValueArray& all, const SPropTagArray& tags) {
    SPropValueArray out;
    out.reserve(tags.size());
    for (uint32_t tag : tags) {
        const SPropValue* v = FindProp(all, tag);
        out.push_back(v ? *v : SPropValue::Error(tag));
    }
    return out;
}

SPropValueArray Project(SPropValueArray&& all, const SPropTagArray& tags) {
    SPropValueArray out;
    out.reserve(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto here = tags.begin() + static_cast<std::ptrdiff_t>(i);
        const auto earlier = std::find(tags.begin(), here, tags[i]);
        if (earlier != here) {  // asked twice: the value was taken already
            // Each pass adds exactly one value, so positions in `out` and `tags` agree. For tags
            // {A, B, A} the third pass finds A at 0 and copies out[0]; taking it from `all` again
            // would read a moved-from value.
            out.push_back(out[static_cast<size_t>(earlier - tags.begin())]);
            continue;
        }
        auto v = std::find_if(all.begin(), all.end(),
                              [&](const SPropValue& p) { return p.ulPropTag == tags[i]; });
        out.push_back(v != all.end() ? std::move(*v) : SPropValue::Error(tags[i]));
    }
    return out;
}

bool EmulatedTable::CountRows(const char* sql, uint32_t& count, int64_t key) {
    Query q(*db_, sql);
    // SQL without ?1, such as the stores count, has no parameter to bind, and SQLite reports
    // binding one as an error.
    if (std::string_view(sql).find("?1") != std::string_view::npos) q.Bind(1, key);
    if (!q.Next()) return false;
    count = static_cast<uint32_t>(q.Int(0));
    return true;
}

// An empty set is refused and leaves the old columns in place. The cursor does not move, so the
// new columns apply from the next row on.
HRESULT EmulatedTable::SetColumns(const SPropTagArray& columns, uint32_t) {
    if (HRESULT hr = db_->Faults().Enter("IMAPITable::SetColumns")) return hr;
    if (columns.empty()) return MAPI_E_INVALID_PARAMETER;
    columns_ = columns;
    return S_OK;
}

HRESULT EmulatedTable::GetRowCount(uint32_t, uint32_t& count) {
    if (HRESULT hr = db_->Faults().Enter("IMAPITable::GetRowCount")) return hr;
    return Count(count) ? S_OK : MAPI_E_CALL_FAILED;
}

HRESULT EmulatedTable::SeekRow(uint32_t bookmark, int32_t rowCount, int32_t* rowsSought) {
    if (HRESULT hr = db_->Faults().Enter("IMAPITable::SeekRow")) return hr;
    // Moving by a number of rows is not supported, only going to the beginning or staying put. The
    // check comes before the cursor is touched, so a refused call leaves the position as it was.
    if (rowCount != 0) return MAPI_E_NO_SUPPORT;
    if (bookmark == BOOKMARK_BEGINNING)
        cursor_ = 0;
    else if (bookmark != BOOKMARK_CURRENT)
        return MAPI_E_NO_SUPPORT;
    if (rowsSought) *rowsSought = 0;
    return S_OK;
}

HRESULT EmulatedTable::QueryRows(int32_t rowCount, uint32_t, SRowSet& rows) {
    rows.clear();
    if (HRESULT hr = db_->Faults().Enter("IMAPITable::QueryRows")) return hr;
    // A count of 0 or less is refused before Fetch, because SQLite takes a negative LIMIT as no
    // limit.
    const HRESULT failure = rowCount <= 0 ? MAPI_E_INVALID_PARAMETER : MAPI_E_CALL_FAILED;
    std::vector<FullRow> fetched;
    if (rowCount <= 0 || !Fetch(cursor_, rowCount, fetched)) {
        db_->Faults().Leave("IMAPITable::QueryRows");  // a failed call gives no warning
        return failure;
    }
    rows.reserve(fetched.size());
    for (FullRow& row : fetched) {
        // Project moves the values out of row.props; the id is a plain number and can still be
        // read afterwards. When no rows come back the cursor stays on the last id, so a later call
        // can pick up rows added since.
        rows.push_back(Project(std::move(row.props), columns_));
        cursor_ = row.id;
    }
    // The rows are filled in and the cursor has moved by now, so a nonzero result from Leave does
    // not undo the read.
    return db_->Faults().Leave("IMAPITable::QueryRows");
}

// Only equality is supported, and the value must carry the same tag as the property searched for.
// When nothing matches, the cursor stays where it was.
HRESULT EmulatedTable::FindRow(const SRestriction& restriction, uint32_t bookmark, uint32_t) {
    if (HRESULT hr = db_->Faults().Enter("IMAPITable::FindRow")) return hr;
    if (restriction.relop != RELOP_EQ || restriction.value.ulPropTag != restriction.ulPropTag)
        return MAPI_E_NO_SUPPORT;
    int64_t from = 0;
    if (bookmark == BOOKMARK_CURRENT)
        from = cursor_;
    else if (bookmark != BOOKMARK_BEGINNING)
        return MAPI_E_NO_SUPPORT;
    int64_t found = 0;
    if (!Find(restriction, from, found)) return MAPI_E_CALL_FAILED;
    if (found == 0) return MAPI_E_NOT_FOUND;
    // With a match at id 17 the cursor becomes 16, and the next QueryRows asks for ids above 16
    // and starts with 17; no row 16 needs to exist. Searching again from BOOKMARK_CURRENT finds
    // row 17 again until QueryRows has passed it.
    cursor_ = found - 1;  // the next query starts at the row found
    return S_OK;
}

// Reads 64 rows at a time, so a long table is not held in memory as a whole. With 150 rows and the
// match in the 130th, two full batches are passed over and the third has it. An empty batch means
// the end, and `found` stays 0.
bool EmulatedTable::Find(const SRestriction& restriction, int64_t afterId, int64_t& found) {
    found = 0;
    for (;;) {
        std::vector<FullRow> rows;
        if (!Fetch(afterId, 64, rows)) return false;
        if (rows.empty()) return true;
        for (const FullRow& row : rows) {
            const SPropValue* v = FindProp(row.props, restriction.ulPropTag);
            if (v && SameValue(*v, restriction.value)) {
                found = row.id;
                return true;
            }
            // Moves the start past each row compared; without this every Fetch would return the
            // same batch and the loop would not end.
            afterId = row.id;
        }
    }
}

namespace {

class StoresTable : public EmulatedTable {
public:
    explicit StoresTable(PhoneDbPtr db)
        : EmulatedTable(std::move(db), {PR_ENTRYID, PR_DISPLAY_NAME_W}) {}

protected:
    bool Fetch(int64_t afterId, int limit, std::vector<FullRow>& rows) override {
        Query q(*db_, "SELECT id, name FROM stores WHERE id > ?1 ORDER BY id LIMIT ?2");
        q.Bind(1, afterId).Bind(2, limit);
        while (q.Next()) {
            const int64_t id = q.Int(0);
            rows.push_back(
                {id, MakeRow(SPropValue::Binary(PR_ENTRYID, MakeEntryId(EntryKind::Store, id)),
                             SPropValue::Text(PR_DISPLAY_NAME_W, q.Text(1)))});
        }
        // Next() also returns false on an error, so this keeps a partly read batch from passing as
        // the end of the table.
        return !q.Failed();
    }
    bool Count(uint32_t& count) override {
        return CountRows("SELECT count(*) FROM stores", count);
    }
};

// Lists only direct subfolders, because the query goes by the parent column; each level needs a
// table of its own.
class HierarchyTable : public EmulatedTable {
public:
    HierarchyTable(PhoneDbPtr db, int64_t folderId)
        : EmulatedTable(std::move(db), {PR_ENTRYID, PR_DISPLAY_NAME_W}), folderId_(folderId) {}

protected:
    bool Fetch(int64_t afterId, int limit, std::vector<FullRow>& rows) override {
        Query q(*db_,
                "SELECT id, name FROM folders WHERE parent = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
        q.Bind(1, folderId_).Bind(2, afterId).Bind(3, limit);
        while (q.Next()) {
            const int64_t id = q.Int(0);
            rows.push_back(
                {id, MakeRow(SPropValue::Binary(PR_ENTRYID, MakeEntryId(EntryKind::Folder, id)),
                             SPropValue::Text(PR_DISPLAY_NAME_W, q.Text(1)))});
        }
        return !q.Failed();
    }
    bool Count(uint32_t& count) override {
        return CountRows("SELECT count(*) FROM folders WHERE parent = ?1", count, folderId_);
    }

private:
    int64_t folderId_;
};

// A folder's messages with every property a message has.
class ContentsTable : public EmulatedTable {
public:
    ContentsTable(PhoneDbPtr db, int64_t folderId)
        : EmulatedTable(std::move(db), {PR_ENTRYID, PR_SUBJECT_W, PR_MESSAGE_DELIVERY_TIME}),
          folderId_(folderId) {}

protected:
    bool Fetch(int64_t afterId, int limit, std::vector<FullRow>& rows) override {
        Query q(*db_, "SELECT id, " PARVOX_MESSAGE_COLUMNS " FROM messages"
                      " WHERE folder = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
        q.Bind(1, folderId_).Bind(2, afterId).Bind(3, limit);
        while (q.Next()) {
            const int64_t id = q.Int(0);
            rows.push_back({id, MessageProps(q, 1, id)});
        }
        return !q.Failed();
    }
    bool Count(uint32_t& count) override {
        return CountRows("SELECT count(*) FROM messages WHERE folder = ?1", count, folderId_);
    }
    // A delivery time is looked up in the folder's index of delivery times.
    bool Find(const SRestriction& restriction, int64_t afterId, int64_t& found) override {
        // Other properties go through the base class, which reads and compares the rows in order.
        if (restriction.ulPropTag != PR_MESSAGE_DELIVERY_TIME)
            return EmulatedTable::Find(restriction, afterId, found);
        found = 0;
        Query q(*db_,
                "SELECT id FROM messages WHERE folder = ?1 AND dtime = ?2 AND id > ?3"
                " ORDER BY id LIMIT 1");
        q.Bind(1, folderId_)
            .Bind(2, static_cast<int64_t>(restriction.value.ft.Ticks()))
            .Bind(3, afterId);
        // No match is not an error: `found` stays 0, the result is true, and FindRow turns that
        // into MAPI_E_NOT_FOUND. A message without a delivery time cannot match, since NULL equals
        // nothing in SQL.
        if (q.Next()) found = q.Int(0);
        return !q.Failed();
    }

private:
    int64_t folderId_;
};

// Recipient tables hold the rows the message had when the table was made.
class RecipientTable : public EmulatedTable {
public:
    RecipientTable(PhoneDbPtr db, std::vector<FullRow> rows)
        : EmulatedTable(std::move(db), {PR_DISPLAY_NAME_W, PR_EMAIL_ADDRESS_W, PR_RECIPIENT_TYPE}),
          rows_(std::move(rows)) {}

protected:
    // Relies on rows_ being in ascending id order, which the query in MakeRecipientTable ensures.
    // With ids 4, 7 and 9, afterId 4 and limit 1, it skips 4, adds 7 and stops. The rows are
    // copied, so the table can be read again after a SeekRow to the beginning.
    bool Fetch(int64_t afterId, int limit, std::vector<FullRow>& rows) override {
        for (const FullRow& row : rows_) {
            if (rows.size() >= static_cast<size_t>(limit)) break;
            if (row.id > afterId) rows.push_back(row);
        }
        return true;
    }
    bool Count(uint32_t& count) override {
        count = static_cast<uint32_t>(rows_.size());
        return true;
    }

private:
    std::vector<FullRow> rows_;
};

}  // namespace

std::unique_ptr<IMAPITable> MakeStoresTable(PhoneDbPtr db) {
    return std::make_unique<StoresTable>(std::move(db));
}
std::unique_ptr<IMAPITable> MakeHierarchyTable(PhoneDbPtr db, int64_t folderId) {
    return std::make_unique<HierarchyTable>(std::move(db), folderId);
}
std::unique_ptr<IMAPITable> MakeContentsTable(PhoneDbPtr db, int64_t folderId) {
    return std::make_unique<ContentsTable>(std::move(db), folderId);
}
HRESULT MakeRecipientTable(PhoneDbPtr db, int64_t messageId, std::unique_ptr<IMAPITable>& table) {
    std::vector<EmulatedTable::FullRow> rows;
    if (messageId != 0) {
        Query q(*db,
                "SELECT id, name, address, type FROM recipients WHERE message = ?1 ORDER BY id");
        q.Bind(1, messageId);
        while (q.Next()) {
            rows.push_back({q.Int(0), MakeRow(TextOrError(q, 1, PR_DISPLAY_NAME_W),
                                              TextOrError(q, 2, PR_EMAIL_ADDRESS_W),
                                              LongOrError(q, 3, PR_RECIPIENT_TYPE))});
        }
        // Checked before the empty test, so that a failed read is not reported as a message
        // without recipients.
        if (q.Failed()) return MAPI_E_CALL_FAILED;
        if (rows.empty()) return MAPI_E_NO_RECIPIENTS;
    }
    // Id 0 skips the query and arrives here with no rows, which gives a new message an empty table
    // instead of MAPI_E_NO_RECIPIENTS.
    table = std::make_unique<RecipientTable>(std::move(db), std::move(rows));
    return S_OK;
}

}  // namespace parvox::mapi
