// Phone stores damaged the way a corrupt file can be: folders that form a loop, and folders
// nested far deeper than any phone's.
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

}  // namespace parvox::test
