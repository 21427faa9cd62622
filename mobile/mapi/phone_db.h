// The emulated phone's SQLite connection with a cache of prepared statements, the entry-id form
// and the statement helper shared by the emulated objects. Internal to mobile/mapi.
#pragma once

#include "mobile/mapi/fault_injector.h"
#include "mobile/mapi/mapi_types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace parvox::mapi {

enum class EntryKind : uint8_t { Store = 'S', Folder = 'F', Message = 'M' };

// "PV", the kind, a zero byte and the row id as 8 bytes little-endian.
EntryId MakeEntryId(EntryKind kind, int64_t id);
bool ParseEntryId(const EntryId& entryId, EntryKind kind, int64_t& id);

class PhoneDb {
public:
    // Opens (or, when missing or empty, creates) the store file; ":memory:" for an in-memory
    // phone. A file made here is readable by its owner only (0600); an existing one, empty or
    // not, keeps its mode. An existing file is checked before anything in it changes: one that
    // is no store is left untouched; one that cannot be written is opened read-only. Never
    // throws: a failure leaves an unusable connection with its error text and OpenFailure().
    PhoneDb(const std::string& path, const std::vector<std::u16string>& storeNames);
    ~PhoneDb();
    PhoneDb(const PhoneDb&) = delete;
    PhoneDb& operator=(const PhoneDb&) = delete;

    bool Usable() const { return usable_; }
    bool ReadOnly() const { return readOnly_; }
    // Whole-store reservation for one backup or restore: an exclusive advisory lock on the
    // file (flock), so a second run in any process is refused while this one holds it.
    bool TryLockForRun();
    void UnlockAfterRun();
    const std::string& Error() const { return error_; }
    // Why the file could not be used, naming it: "Failed to open phone store file 'PATH':
    // REASON." (the system's reason where one lies behind it) or "'PATH' is not a phone
    // message store."; empty when it opened.
    const std::string& OpenFailure() const { return openFailure_; }
    FaultInjector& Faults() { return faults_; }

    sqlite3* Handle() { return db_; }
    // A cached statement for the SQL text, reset and unbound; nullptr on failure.
    sqlite3_stmt* Statement(const std::string& sql);

    bool Exec(const char* sql);

    // One call's changes, all or nothing: a transaction of their own, or inside a batch a
    // savepoint of the batch's transaction. EndChange keeps them when `keep` is true and they
    // could be kept, else undoes them; it returns whether they were kept.
    bool BeginChange();
    bool EndChange(bool keep);

    // The batch of IMsgStore::BeginBatch on this connection: one transaction that starts as a
    // read and takes the write lock at its first change. A batch that SQLite had to roll back
    // on its own (a full disk, an I/O error) is lost: its later changes and its commit fail.
    bool BeginBatch();
    // Commits and ends the batch; false (the batch rolled back) when that failed or the batch
    // was lost. True without a batch.
    bool CommitBatch();
    // Rolls the batch back and ends it.
    void AbandonBatch();

private:
    // A cached statement that gives no rows; false on an error (then Error() says why).
    bool Step(const char* sql);
    bool Begin() { return Step("BEGIN IMMEDIATE"); }
    bool Commit() { return Step("COMMIT"); }
    void Rollback() { Exec("ROLLBACK"); }
    bool InTransaction() const;

    bool Open(const std::string& name, int flags);
    // Makes the missing store file, private to its owner; false (with the reason) when the
    // path cannot hold it.
    bool CreatePrivateFile(const std::string& path);
    void NoteOpenFailure(int systemError);
    // Takes the connection's error text and, where the failure was the system's, its errno.
    void NoteError();
    void CloseConnection();
    bool CreateSchema(const std::vector<std::u16string>& storeNames);
    bool UseWriteAheadLog();
    bool CreateIndexes();
    bool HasSchema();

    sqlite3* db_ = nullptr;
    bool usable_ = false;
    bool readOnly_ = false;
    int lockFd_ = -1;  // a descriptor of the store file, held for the run lock
    bool runLocked_ = false;
    std::string path_;
    std::string error_;
    int systemError_ = 0;  // the errno behind error_, or 0
    std::string openFailure_;
    bool batch_ = false;
    bool batchWriting_ = false;  // the batch holds the write lock
    bool batchLost_ = false;
    FaultInjector faults_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// A cached statement in use: binds by 1-based index, steps, reads columns, and resets the
// statement when it goes out of scope.
class Query {
public:
    Query(PhoneDb& db, const std::string& sql) : stmt_(db.Statement(sql)) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Query& Bind(int index, int64_t value);
    Query& Bind(int index, std::u16string_view value);
    Query& BindNull(int index);
    template <typename T>
    Query& BindOptional(int index, const std::optional<T>& value) {
        return value ? Bind(index, *value) : BindNull(index);
    }

    // True for a row; false at the end or on an error (then Failed() is true).
    bool Next();
    // Runs the statement to its end; false on an error.
    bool Run();
    bool Failed() const { return failed_; }

    bool IsNull(int column) const;
    int64_t Int(int column) const;
    std::u16string Text(int column) const;

private:
    sqlite3_stmt* stmt_;
    bool failed_ = false;
};

}  // namespace parvox::mapi
