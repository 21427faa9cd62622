#include "mobile/mapi/phone_db.h"

#include "platform/data_location.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace parvox::mapi {
namespace {

constexpr const char* kFormat = "parvox-smsstore-1";

// The display names of the standard folders, in the order of their roles 1 to 5.
constexpr const char16_t* kStandardFolderNames[] = {u"Drafts", u"Inbox", u"Outbox",
                                                    u"Sent Items", u"Deleted Items"};

constexpr const char* kNotAStore = "not a phone message store";

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The path as a file: URI path, with the characters a URI gives meaning to escaped.
std::string UriPath(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The sentences that say why a store file could not be used, naming it.
constexpr const char* kOpenStoreFailed = "Failed to open phone store file.";
constexpr const char* kIsNoStore = "is not a phone message store.";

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

PhoneDb::PhoneDb(const std::string& path, const std::vector<std::u16string>& storeNames)
    : path_(path) {
    const bool inMemory = path == ":memory:";
    struct stat st{};
    const bool missing = !inMemory && ::stat(path.c_str(), &st) != 0;
    if (!inMemory && !missing && S_ISDIR(st.st_mode)) {
        NoteOpenFailure(EISDIR);
        return;
    }
    // A file of zero bytes (made by touch, or a copy that failed) is a phone with nothing in it
    // yet, and keeps what the user made of it.
    const bool fresh = inMemory || missing || (S_ISREG(st.st_mode) && st.st_size == 0);
    if (fresh) {
        // A new file is the user's own, as the PC database is: made here, private, before
        // SQLite opens it (SQLite would make it readable by everyone). Its journal files take
        // its mode. Making it is also where a folder that cannot hold it tells why.
        if (missing && !CreatePrivateFile(path)) return;
        if (!Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) ||
            (!inMemory && !UseWriteAheadLog()) || !CreateSchema(storeNames) || !CreateIndexes()) {
            NoteOpenFailure(systemError_);
            return;
        }
        usable_ = true;
    } else {
        // A file is looked at before anything is changed in it: one that is no phone store is
        // left exactly as it was. One that cannot be written (or whose folder cannot hold the
        // journal beside it) is read without changing it.
        const bool writable = ::access(path.c_str(), W_OK) == 0 &&
                              ::access(FolderOf(path).c_str(), W_OK) == 0;
        bool opened = false;
        if (writable) {
            opened = Open(path, SQLITE_OPEN_READWRITE) && HasSchema();
            if (!opened && error_ == kNotAStore) {
                NoteOpenFailure(0);
                return;
            }
        }
        if (!opened) {
            std::error_code ignored;  // a journal that cannot be looked at counts as absent
            readOnly_ = true;
            opened = Open(path, SQLITE_OPEN_READONLY) && HasSchema();
            // A read-only folder cannot hold the shared-memory file a journal needs; a store
            // with no journal left over can still be read as an unchanging file.
            if (!opened && error_ != kNotAStore && !std::filesystem::exists(path + "-wal", ignored))
                opened = Open("file:" + UriPath(path) + "?immutable=1",
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) &&
                         HasSchema();
        }
        if (!opened || (!readOnly_ && (!UseWriteAheadLog() || !CreateIndexes()))) {
            NoteOpenFailure(systemError_);
            return;
        }
        usable_ = true;
    }
    if (!inMemory) lockFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool PhoneDb::CreatePrivateFile(const std::string& path) {
    // Without O_EXCL: a link to a file not there yet makes that file, as SQLite would.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        NoteOpenFailure(errno);
        return false;
    }
    ::close(fd);
    return true;
}

void PhoneDb::NoteOpenFailure(int systemError) {
    if (error_ == kNotAStore) {
        openFailure_ = "'" + path_ + "' " + kIsNoStore;
        return;
    }
    if (systemError != 0) error_ = DataFileFailureReason(systemError, error_);
    openFailure_ = DataFileFailureText(kOpenStoreFailed, path_, error_);
}

bool PhoneDb::Open(const std::string& name, int flags) {
    CloseConnection();
    error_.clear();
    systemError_ = 0;
    if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        if (db_)
            NoteError();
        else
            error_ = "out of memory";
        CloseConnection();
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    return true;
}

void PhoneDb::NoteError() {
    error_ = sqlite3_errmsg(db_);
    // SQLite keeps the system's error of its last failed system call; it is this failure's
    // only when the failure was one of opening or of input and output.
    const int code = sqlite3_extended_errcode(db_) & 0xFF;
    systemError_ =
        code == SQLITE_CANTOPEN || code == SQLITE_IOERR ? sqlite3_system_errno(db_) : 0;
}

void PhoneDb::CloseConnection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

PhoneDb::~PhoneDb() {
    CloseConnection();
    // Only after SQLite has let go of the file: closing any descriptor of a file drops the
    // process's record locks on it, SQLite's included.
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool PhoneDb::TryLockForRun() {
    // The flag covers runs on this connection (a lock on one descriptor can be taken again
    // through it); the file lock covers every other connection, in any process. An in-memory
    // phone has only the flag.
    if (runLocked_) return false;
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) return false;
    runLocked_ = true;
    return true;
}

void PhoneDb::UnlockAfterRun() {
    if (!runLocked_) return;
    runLocked_ = false;
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

bool PhoneDb::UseWriteAheadLog() {
    // Each call commits before it returns. WAL with NORMAL sync keeps every commit in the file
    // across a crash of the program without an fsync per call, which would make a restore of
    // many messages take minutes.
    return Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL");
}

bool PhoneDb::CreateIndexes() {
    // Folder look-ups by parent (hierarchy tables) and by parent and name (CreateFolder); a
    // folder's messages by delivery time (the restore's duplicate check).
    return Exec(
        "CREATE INDEX IF NOT EXISTS folders_children ON folders(parent, id);"
        "CREATE INDEX IF NOT EXISTS folders_names ON folders(parent, name COLLATE NOCASE, id);"
        "CREATE INDEX IF NOT EXISTS messages_delivery ON messages(folder, dtime);");
}

bool PhoneDb::Step(const char* sql) {
    sqlite3_stmt* stmt = Statement(sql);
    if (!stmt) return false;
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) NoteError();
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool PhoneDb::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

bool PhoneDb::BeginChange() {
    if (!batch_) return Begin();
    if (batchLost_) return false;
    if (!batchWriting_) {
        // The batch's first change: its reading ends here and it takes the write lock. (A
        // read transaction cannot always be turned into a write one: another program may
        // have written since it began.)
        if (InTransaction() && !Commit()) return false;
        if (!Begin()) return false;
        batchWriting_ = true;
    } else if (!InTransaction()) {
        batchLost_ = true;
        return false;
    }
    return Step("SAVEPOINT change");
}

bool PhoneDb::EndChange(bool keep) {
    if (!batch_) {
        if (keep && Commit()) return true;
        if (InTransaction()) Rollback();
        return false;
    }
    if (!InTransaction()) {  // rolled back by SQLite itself, with the batch
        batchLost_ = true;
        return false;
    }
    if (keep && Step("RELEASE change")) return true;
    Step("ROLLBACK TO change");
    Step("RELEASE change");
    if (!InTransaction()) batchLost_ = true;
    return false;
}

bool PhoneDb::BeginBatch() {
    if (batch_ || InTransaction()) return false;
    if (!Step("BEGIN")) return false;
    batch_ = true;
    batchWriting_ = batchLost_ = false;
    return true;
}

bool PhoneDb::CommitBatch() {
    if (!batch_) return true;
    const bool lost = batchLost_ || (batchWriting_ && !InTransaction());
    batch_ = batchWriting_ = batchLost_ = false;
    if (!InTransaction()) return !lost;
    if (!lost && Commit()) return true;
    Rollback();
    return false;
}

void PhoneDb::AbandonBatch() {
    if (!batch_) return;
    batch_ = batchWriting_ = batchLost_ = false;
    if (InTransaction()) Rollback();
}

bool PhoneDb::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    NoteError();
    if (message) error_ = message;
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* PhoneDb::Statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        NoteError();
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool PhoneDb::HasSchema() {
    // A file SQLite cannot read says why; a database without our format row is no store.
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, "SELECT value FROM phone_info WHERE key = 'format'",
                                      -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_errcode(db_);
        NoteError();
        if (code == SQLITE_ERROR || code == SQLITE_NOTADB) error_ = kNotAStore;
        sqlite3_finalize(stmt);
        return false;
    }
    bool matches = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        matches = text && std::string(text) == kFormat;
        if (!matches) error_ = kNotAStore;
    } else {
        const int code = sqlite3_errcode(db_);
        NoteError();
        if (code == SQLITE_DONE || code == SQLITE_OK) error_ = kNotAStore;
    }
    sqlite3_finalize(stmt);
    return matches;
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
