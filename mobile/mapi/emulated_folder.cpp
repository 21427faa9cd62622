/*
 * Serves the session, the message stores and the folders of the emulated phone straight from the
 * SQLite rows; the objects keep only ids and a share of the connection. A session opens a store, a
 * store opens its folders, and a folder lists, opens and creates messages and subfolders, each
 * step passing the connection on. A call with an output object or value list clears it first, then
 * asks the fault injector, which can end the call before any database work. Entry ids are parsed
 * against the kind the call expects, and one that does not parse gives MAPI_E_INVALID_ENTRYID
 * before any row is looked up.
 */
#include "mobile/mapi/emulated_objects.h"

#include <sqlite3.h>

#include <algorithm>

namespace parvox::mapi {
namespace {

// The store property of each standard folder, by the folder's role 1 to 5.
constexpr uint32_t kRoleTags[] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID,
                                  PR_IPM_OUTBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID,
                                  PR_IPM_WASTEBASKET_ENTRYID};

// Only CreateFolder uses storeId_: it goes into the new folder's row and on to the new folder
// object. The other calls go by id_ or by the entry id they are given. Making the object does not
// check that the row exists; GetProps reports a missing one as MAPI_E_NOT_FOUND.
class EmulatedFolder : public IMAPIFolder {
public:
    EmulatedFolder(PhoneDbPtr db, int64_t storeId, int64_t id)
        : db_(std::move(db)), storeId_(storeId), id_(id) {}

    // Two properties are on offer, the entry id and the name; Project answers other tags with
    // error-typed values, and the call still succeeds. Next() is false both for a missing row and
    // for a database error, so Failed() must tell them apart.
    HRESULT GetProps(const SPropTagArray& tags, uint32_t, SPropValueArray& values) override {
        values.clear();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::GetProps")) return hr;
        Query q(*db_, "SELECT name FROM folders WHERE id = ?1");
        q.Bind(1, id_);
        if (!q.Next()) return q.Failed() ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
        values = Project({SPropValue::Binary(PR_ENTRYID, MakeEntryId(EntryKind::Folder, id_)),
                          SPropValue::Text(PR_DISPLAY_NAME_W, q.Text(0))},
                         tags);
        return S_OK;
    }

    HRESULT SetProps(const SPropValueArray&) override {
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::SetProps")) return hr;
        return MAPI_E_NO_SUPPORT;
    }

    // Makes the table without running a query, so a database error shows only when the table is
    // used.
    HRESULT GetContentsTable(uint32_t, std::unique_ptr<IMAPITable>& table) override {
        table.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::GetContentsTable")) return hr;
        table = MakeContentsTable(db_, id_);
        return S_OK;
    }

    HRESULT GetHierarchyTable(uint32_t, std::unique_ptr<IMAPITable>& table) override {
        table.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::GetHierarchyTable")) return hr;
        table = MakeHierarchyTable(db_, id_);
        return S_OK;
    }

    // Looks the message up by id alone, so it need not lie in this folder. The new object gets the
    // folder its own row names: a message stored in folder 5 but opened through folder 2 carries
    // 5.
    HRESULT OpenEntry(const EntryId& entryId, uint32_t,
                      std::unique_ptr<IMessage>& message) override {
        message.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::OpenEntry")) return hr;
        int64_t id = 0;
        if (!ParseEntryId(entryId, EntryKind::Message, id)) return MAPI_E_INVALID_ENTRYID;
        Query q(*db_, "SELECT folder FROM messages WHERE id = ?1");
        q.Bind(1, id);
        if (!q.Next()) return q.Failed() ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
        message = MakeMessage(db_, q.Int(0), id);
        return S_OK;
    }

    // Opens or makes a subfolder. When "Inbox" exists, asking for "inbox" gives MAPI_E_COLLISION,
    // or with OPEN_IF_EXISTS the existing folder, and nothing is written. A new folder gets a NULL
    // role, so it does not show up among the standard folders in the store's GetProps.
    HRESULT CreateFolder(uint32_t, const std::u16string& name, const std::u16string*,
                         uint32_t flags, std::unique_ptr<IMAPIFolder>& folder) override {
        folder.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::CreateFolder")) return hr;
        if (name.empty()) return MAPI_E_INVALID_PARAMETER;
        // Folder names are unique among siblings, compared without regard to ASCII case.
        Query find(*db_,
                   "SELECT id FROM folders WHERE parent = ?1 AND name = ?2 COLLATE NOCASE"
                   " ORDER BY id LIMIT 1");
        find.Bind(1, id_).Bind(2, name);
        if (find.Next()) {
            if (!(flags & OPEN_IF_EXISTS)) return MAPI_E_COLLISION;
            folder = MakeFolder(db_, storeId_, find.Int(0));
            return S_OK;
        }
        // No row can also mean that the look-up failed. Going on to insert then could add a second
        // folder of the same name.
        if (find.Failed()) return MAPI_E_CALL_FAILED;
        if (!db_->BeginChange()) return MAPI_E_CALL_FAILED;
        bool inserted = false;
        {
            // The inner block ends the insert query's life before EndChange is called.
            Query insert(*db_,
                         "INSERT INTO folders(store, parent, name, role) VALUES(?1, ?2, ?3, NULL)");
            inserted = insert.Bind(1, storeId_).Bind(2, id_).Bind(3, name).Run();
        }
        // SQLite keeps the last row id per connection, so it is read before another insert can
        // replace it. After a failed insert the value is stale, but it is used only once EndChange
        // has reported success.
        const int64_t id = sqlite3_last_insert_rowid(db_->Handle());
        if (!db_->EndChange(inserted)) return MAPI_E_CALL_FAILED;
        folder = MakeFolder(db_, storeId_, id);
        return S_OK;
    }

    // Id 0 marks a message without a row. Nothing is written here; the message appears in this
    // folder when its SaveChanges succeeds.
    HRESULT CreateMessage(uint32_t, std::unique_ptr<IMessage>& message) override {
        message.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPIFolder::CreateMessage")) return hr;
        message = MakeMessage(db_, id_, 0);
        return S_OK;
    }

private:
    PhoneDbPtr db_;
    int64_t storeId_;
    int64_t id_;
};

// The batch calls go to the shared PhoneDb, so a batch is not limited to this store's objects.
class EmulatedStore : public IMsgStore {
public:
    EmulatedStore(PhoneDbPtr db, int64_t id) : db_(std::move(db)), id_(id) {}

    HRESULT GetProps(const SPropTagArray& tags, uint32_t, SPropValueArray& values) override {
        values.clear();
        if (HRESULT hr = db_->Faults().Enter("IMsgStore::GetProps")) return hr;
        SPropValueArray all{SPropValue::Binary(PR_ENTRYID, MakeEntryId(EntryKind::Store, id_)),
                            SPropValue::Long(PR_STORE_SUPPORT_MASK,
                                             db_->ReadOnly() ? STORE_READONLY : 0)};
        Query name(*db_, "SELECT name FROM stores WHERE id = ?1");
        name.Bind(1, id_);
        // A missing store row and a database error give the same result here.
        if (!name.Next()) return MAPI_E_CALL_FAILED;
        all.push_back(SPropValue::Text(PR_DISPLAY_NAME_W, name.Text(0)));
        Query roles(*db_, "SELECT role, id FROM folders WHERE store = ?1 AND role IS NOT NULL");
        roles.Bind(1, id_);
        while (roles.Next()) {
            const int64_t role = roles.Int(0);
            // Role 1 takes kRoleTags[0], the drafts tag, and role 5 takes kRoleTags[4], the
            // wastebasket tag. Other values would index outside the array and are skipped. A role
            // that no folder has adds no property, so Project answers its tag with an error.
            if (role >= 1 && role <= 5)
                all.push_back(SPropValue::Binary(kRoleTags[role - 1],
                                                 MakeEntryId(EntryKind::Folder, roles.Int(1))));
        }
        // The loop also ends on a database error; without this check a partial set of folders
        // would pass as complete.
        if (roles.Failed()) return MAPI_E_CALL_FAILED;
        if (Asks(tags, PR_CONTENT_COUNT) || Asks(tags, PR_UNFILED_CONTENT_COUNT)) {
            // Counted only when asked: it reads the index of every message's folder.
            uint32_t inFolders = 0, unfiled = 0;
            // One query gives both counts, so asking for either tag computes both, and Project
            // drops the one not asked for.
            if (!CountMessages(inFolders, unfiled)) return MAPI_E_CALL_FAILED;
            all.push_back(SPropValue::Long(PR_CONTENT_COUNT, static_cast<int32_t>(inFolders)));
            all.push_back(
                SPropValue::Long(PR_UNFILED_CONTENT_COUNT, static_cast<int32_t>(unfiled)));
        }
        values = Project(all, tags);
        return S_OK;
    }

    HRESULT SetProps(const SPropValueArray&) override {
        if (HRESULT hr = db_->Faults().Enter("IMsgStore::SetProps")) return hr;
        return MAPI_E_NO_SUPPORT;
    }

    // The folder must belong to this store; the id of another store's folder gives
    // MAPI_E_NOT_FOUND.
    HRESULT OpenEntry(const EntryId& entryId, uint32_t,
                      std::unique_ptr<IMAPIFolder>& folder) override {
        folder.reset();
        if (HRESULT hr = db_->Faults().Enter("IMsgStore::OpenEntry")) return hr;
        int64_t id = 0;
        if (!ParseEntryId(entryId, EntryKind::Folder, id)) return MAPI_E_INVALID_ENTRYID;
        Query q(*db_, "SELECT 1 FROM folders WHERE id = ?1 AND store = ?2");
        q.Bind(1, id).Bind(2, id_);
        if (!q.Next()) return q.Failed() ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
        folder = MakeFolder(db_, id_, id);
        return S_OK;
    }

    HRESULT BeginBatch(uint32_t) override {
        if (HRESULT hr = db_->Faults().Enter("IMsgStore::BeginBatch")) return hr;
        return db_->BeginBatch() ? S_OK : MAPI_E_CALL_FAILED;
    }

    HRESULT CommitBatch(uint32_t) override {
        // A commit that fails, injected or not, loses the batch.
        if (HRESULT hr = db_->Faults().Enter("IMsgStore::CommitBatch")) {
            // PhoneDb has not seen this commit, so the batch must be dropped explicitly. Otherwise
            // it would stay open after the caller was told that it failed.
            db_->AbandonBatch();
            return hr;
        }
        return db_->CommitBatch() ? S_OK : MAPI_E_CALL_FAILED;
    }

private:
    static bool Asks(const SPropTagArray& tags, uint32_t tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }

    // The messages in this store's folders, and those whose folder row is gone: one pass over
    // the index of the messages' folders, then one look-up per folder.
    bool CountMessages(uint32_t& inFolders, uint32_t& unfiled) {
        // Say this store owns folder 1 and another store folder 6, and messages lie 3 in folder 1,
        // 2 in folder 6, 1 in NULL and 4 in folder 9, which has no row. Then inFolders is 3 and
        // unfiled is 5; folder 6 counts in neither. NULL needs its own test because NULL NOT IN a
        // non-empty list is not true, and coalesce turns the NULL sum of no rows into 0.
        Query q(*db_,
                "SELECT coalesce(sum(n) FILTER (WHERE folder IN"
                " (SELECT id FROM folders WHERE store = ?1)), 0),"
                " coalesce(sum(n) FILTER (WHERE folder IS NULL OR folder NOT IN"
                " (SELECT id FROM folders)), 0)"
                " FROM (SELECT folder, count(*) AS n FROM messages GROUP BY folder)");
        q.Bind(1, id_);
        // An aggregate without GROUP BY yields one row even for an empty table, so having no row
        // here means an error.
        if (!q.Next()) return false;
        inFolders = static_cast<uint32_t>(q.Int(0));
        unfiled = static_cast<uint32_t>(q.Int(1));
        return true;
    }

    PhoneDbPtr db_;
    int64_t id_;
};

class EmulatedSession : public IMAPISession {
public:
    explicit EmulatedSession(PhoneDbPtr db) : db_(std::move(db)) {}

    HRESULT GetMsgStoresTable(uint32_t, std::unique_ptr<IMAPITable>& table) override {
        table.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPISession::GetMsgStoresTable")) return hr;
        table = MakeStoresTable(db_);
        return S_OK;
    }

    HRESULT OpenEntry(const EntryId& entryId, uint32_t,
                      std::unique_ptr<IMsgStore>& store) override {
        store.reset();
        if (HRESULT hr = db_->Faults().Enter("IMAPISession::OpenEntry")) return hr;
        int64_t id = 0;
        if (!ParseEntryId(entryId, EntryKind::Store, id)) return MAPI_E_INVALID_ENTRYID;
        Query q(*db_, "SELECT 1 FROM stores WHERE id = ?1");
        q.Bind(1, id);
        if (!q.Next()) return q.Failed() ? MAPI_E_CALL_FAILED : MAPI_E_NOT_FOUND;
        store = MakeStore(db_, id);
        return S_OK;
    }

    // Nothing is released here: stores, folders and tables hold their own share of the connection,
    // so they can outlive the session.
    HRESULT Logoff(uintptr_t, uint32_t, uint32_t) override {
        return db_->Faults().Enter("IMAPISession::Logoff");
    }

private:
    PhoneDbPtr db_;
};

}  // namespace

// These factories do not check that the ids exist; the OpenEntry methods do that before they call
// them.
std::unique_ptr<IMAPIFolder> MakeFolder(PhoneDbPtr db, int64_t storeId, int64_t folderId) {
    return std::make_unique<EmulatedFolder>(std::move(db), storeId, folderId);
}
std::unique_ptr<IMsgStore> MakeStore(PhoneDbPtr db, int64_t storeId) {
    return std::make_unique<EmulatedStore>(std::move(db), storeId);
}
std::unique_ptr<IMAPISession> MakeSession(PhoneDbPtr db) {
    return std::make_unique<EmulatedSession>(std::move(db));
}

}  // namespace parvox::mapi
