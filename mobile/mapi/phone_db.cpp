#include "mobile/mapi/phone_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace parvox::mapi {
namespace {

constexpr const char* kFormat = "parvox-smsstore-1";

// The display names of the standard folders, in the order of their roles 1 to 5.
constexpr const char16_t* kStandardFolderNames[] = {u"Drafts", u"Inbox", u"Outbox",
                                                    u"Sent Items", u"Deleted Items"};

bool FileIsMissingOrEmpty(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

}  // namespace

EntryId MakeEntryId(EntryKind kind, int64_t id) {
    EntryId e{'P', 'V', static_cast<uint8_t>(kind), 0};
    for (int i = 0; i < 8; ++i) e.push_back(static_cast<uint8_t>(static_cast<uint64_t>(id) >> (8 * i)));
    return e;
}

bool ParseEntryId(const EntryId& e, EntryKind kind, int64_t& id) {
    if (e.size() != 12 || e[0] != 'P' || e[1] != 'V' || e[2] != static_cast<uint8_t>(kind) ||
        e[3] != 0)
        return false;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{e[4 + i]} << (8 * i);
    id = static_cast<int64_t>(v);
    return id > 0;
}

PhoneDb::PhoneDb(const std::string& path, const std::vector<std::u16string>& storeNames) {
    const bool inMemory = path == ":memory:";
    const bool fresh = inMemory || FileIsMissingOrEmpty(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    // Each call commits before it returns. WAL with NORMAL sync keeps every commit in the file
    // across a crash of the program without an fsync per call, which would make a restore of
    // many messages take minutes.
    if (!inMemory && (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL")))
        return;
    usable_ = fresh ? CreateSchema(storeNames) : HasSchema();
    if (!usable_ && error_.empty()) error_ = "not a phone message store";
}

PhoneDb::~PhoneDb() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close(db_);
}

bool PhoneDb::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* PhoneDb::Statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool PhoneDb::HasSchema() {
    Query q(*this, "SELECT value FROM phone_info WHERE key = 'format'");
    if (!q.Ok() || !q.Next()) return false;
    const std::u16string value = q.Text(0);
    return value == std::u16string(kFormat, kFormat + std::char_traits<char>::length(kFormat));
}

bool PhoneDb::CreateSchema(const std::vector<std::u16string>& storeNames) {
    if (!Begin()) return false;
    const bool ok = Exec(
        "CREATE TABLE phone_info(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE stores(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
        "CREATE TABLE folders(id INTEGER PRIMARY KEY, store INTEGER NOT NULL, parent INTEGER,"
        " name TEXT NOT NULL, role INTEGER);"
        "CREATE INDEX folders_parent ON folders(store, parent, id);"
        "CREATE TABLE messages(id INTEGER PRIMARY KEY, folder INTEGER NOT NULL, flags INTEGER,"
        " subject TEXT, mtime INTEGER, dtime INTEGER, class TEXT, sender_address TEXT,"
        " sender_name TEXT, size INTEGER);"
        "CREATE INDEX messages_folder ON messages(folder, id);"
        "CREATE TABLE recipients(id INTEGER PRIMARY KEY, message INTEGER NOT NULL, name TEXT,"
        " address TEXT, type INTEGER);"
        "CREATE INDEX recipients_message ON recipients(message, id);"
        "INSERT INTO phone_info VALUES('format', 'parvox-smsstore-1');");
    bool filled = ok;
    for (const std::u16string& name : storeNames) {
        if (!filled) break;
        Query store(*this, "INSERT INTO stores(name) VALUES(?1)");
        filled = store.Ok() && store.Bind(1, name).Run();
        const int64_t storeId = sqlite3_last_insert_rowid(db_);
        for (int role = 1; filled && role <= 5; ++role) {
            Query folder(*this,
                         "INSERT INTO folders(store, parent, name, role) VALUES(?1, NULL, ?2, ?3)");
            filled = folder.Ok() &&
                     folder.Bind(1, storeId).Bind(2, kStandardFolderNames[role - 1]).Bind(3, role).Run();
        }
    }
    if (!filled || !Commit()) {
        Rollback();
        return false;
    }
    return true;
}

Query::~Query() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Query& Query::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Query& Query::Bind(int index, std::u16string_view value) {
    if (stmt_)
        sqlite3_bind_text16(stmt_, index, value.data(),
                            static_cast<int>(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::BindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Query::Next() {
    if (!stmt_ || failed_) {
        failed_ = true;
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool Query::Run() {
    while (Next()) {
    }
    return !failed_;
}

bool Query::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::u16string Query::Text(int column) const {
    const void* text = sqlite3_column_text16(stmt_, column);
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!text) return {};
    return std::u16string(static_cast<const char16_t*>(text), static_cast<size_t>(bytes) / 2);
}

}  // namespace parvox::mapi
