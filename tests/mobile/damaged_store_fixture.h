// Phone stores damaged the way a corrupt file can be: folders that form a loop, folders nested
// far deeper than any phone's, messages cut off from every standard folder, and a recipients
// table that is gone. The damage is written with SQL into the store's tables, row by row.
#pragma once

#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace parvox::test {

inline void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A seeded phone whose Inbox (of the store "SMS") has the subfolder "Family", made the Inbox's
// own parent.
inline void MakeLoopedStore(const std::string& path) {
    {
        auto phone = mapi::EmulatedPhone::OpenFile(path);
        CSmsStore store(*phone, u"SMS");
        ASSERT_TRUE(SeedPhone(store, 30, 3));
        FolderHandle family;
        ASSERT_TRUE(store.OpenPath(u"Inbox\\Family", family));
    }
    RunSql(path,
           "UPDATE folders SET parent = (SELECT f.id FROM folders f JOIN folders i ON f.parent = "
           "i.id JOIN stores s ON i.store = s.id WHERE s.name = 'SMS' AND i.role = 2 AND f.name = "
           "'Family') WHERE role = 2 AND store = (SELECT id FROM stores WHERE name = 'SMS')");
}

// Drafts holds a chain of `depth` nested folders.
inline void MakeDeepStore(const std::string& path, int depth) {
    { auto phone = mapi::EmulatedPhone::OpenFile(path); }
    RunSql(path,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(depth) +
               ") INSERT INTO folders(id, store, parent, name, role) SELECT 1000000 + i, "
               "(SELECT id FROM stores WHERE name = 'SMS'), CASE WHEN i = 1 THEN (SELECT f.id "
               "FROM folders f JOIN stores s ON f.store = s.id WHERE s.name = 'SMS' AND f.role = "
               "1) ELSE 1000000 + i - 1 END, 'd', NULL FROM n");
}

// SQL that puts `count` messages into the folder `folderId` (an SQL expression; the folder need
// not exist).
inline std::string InsertMessagesSql(int count, const std::string& folderId) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) +
           ") INSERT INTO messages(folder, flags, subject, mtime, dtime, class, sender_address,"
           " sender_name, size) SELECT " +
           folderId +
           ", 1, 'cut off ' || i, 130000000000000000 + i, 130000000000000000 + i,"
           " 'IPM.SMStext', '\"Ann\" <+4930' || i || '>', NULL, 0 FROM n";
}

// A store's id and a standard folder's (role 1 Drafts ... 5 Deleted Items) id, as SQL.
inline std::string StoreIdSql(const std::string& store) {
    return "(SELECT id FROM stores WHERE name = '" + store + "')";
}
inline std::string StandardFolderIdSql(const std::string& store, int role) {
    return "(SELECT id FROM folders WHERE role = " + std::to_string(role) +
           " AND store = " + StoreIdSql(store) + ")";
}

// A new phone; with `seeded` messages (seed 3) when non-zero.
inline void MakeStore(const std::string& path, uint32_t seeded = 0) {
    auto phone = mapi::EmulatedPhone::OpenFile(path);
    CSmsStore store(*phone, u"SMS");
    ASSERT_TRUE(store.IsOpen());
    if (seeded) {
        ASSERT_TRUE(SeedPhone(store, seeded, 3));
    }
}

// `count` messages whose folder row is missing.
inline void AddUnfiledMessages(const std::string& path, int count) {
    RunSql(path, InsertMessagesSql(count, "(SELECT max(id) + 1000 FROM folders)"));
}

// A folder `name` of `store` whose parent is `parent` (an SQL expression over `id`, the new
// folder's id), holding `count` messages.
inline void AddFolder(const std::string& path, const std::string& store, const std::string& name,
                      const std::string& parent, int count) {
    const std::string id = "(SELECT max(id) + 1 FROM folders)";
    RunSql(path, "INSERT INTO folders(id, store, parent, name, role) SELECT " + id + ", " +
                     StoreIdSql(store) + ", " + parent + ", '" + name + "', NULL");
    RunSql(path, InsertMessagesSql(count, "(SELECT max(id) FROM folders)"));
}

// A folder "Family" of `store` that is its own parent.
inline void AddSelfParentFolder(const std::string& path, int count,
                                const std::string& store = "SMS") {
    AddFolder(path, store, "Family", "(SELECT max(id) + 1 FROM folders)", count);
}

// A folder "Old" of the store "SMS" whose parent is gone.
inline void AddFolderWithoutParent(const std::string& path, int count) {
    AddFolder(path, "SMS", "Old", "(SELECT max(id) + 500 FROM folders)", count);
}

}  // namespace parvox::test
