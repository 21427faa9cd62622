// The one way to the PC message database: a connection object, statements with positional
// tagged parameters, query results as rows keyed by column name, a one-integer query and a
// nesting transaction protocol. Failures are return values; the SQLite error text stays in the
// connection's last error for the caller to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace parvox {

class CSqliteDb {
public:
    CSqliteDb() = default;
    ~CSqliteDb();
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;

    sqlite3* connection = nullptr;
    std::string lastError;
    int32_t openFailed = 0;
    int32_t transactionDepth = 0;
    // SQLite's result code of the failure in lastError (0 when none was SQLite's).
    int lastErrorCode = 0;
    // When SQLite itself ended the group's transaction (a full disk, an I/O error, no memory):
    // the failure that ended it, which every statement of the group then fails with.
    std::string lostError;
    int lostErrorCode = 0;

    // Prepared statements keyed by SQL text; each is reset and its bindings cleared at the end
    // of the operation that used it, so no statement stays active between operations.
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    void Close();
};

// Parameter tags and the value each carries.
enum class ParamTag : int32_t {
    Double = 2,
    Int = 3,
    Int64 = 4,
    Null = 5,
    Text = 6,    // bytes with their length (a zero byte among them is kept), bound without a copy
    Text16 = 7,  // zero-terminated UTF-16, bound without a copy
    Value = 8,   // an sqlite3_value
};

struct CSqliteParam {
    int32_t tag = static_cast<int32_t>(ParamTag::Null);
    int32_t position = 0;  // set by the layer to the 1-based index before binding
    union {
        double d;
        int32_t i;
        int64_t i64;
        const char* text;
        const char16_t* text16;
        const sqlite3_value* value;
    } v{};
    // The bytes of a Text value: a text is bound with its length, never cut at a zero byte.
    size_t textLength = 0;

    std::string_view TextBytes() const { return {v.text, textLength}; }

    static CSqliteParam Double(double x);
    static CSqliteParam Int(int32_t x);
    static CSqliteParam Int64(int64_t x);
    static CSqliteParam Null();
    static CSqliteParam Text(const char* zeroTerminated);
    // All of the string's bytes, zero bytes included.
    static CSqliteParam Text(const std::string& s);
    // The text is bound without a copy, so a temporary string would be gone before the
    // statement runs: refused at compile time.
    static CSqliteParam Text(std::string&&) = delete;
    static CSqliteParam Text16(const char16_t* zeroTerminated);
    static CSqliteParam Value(const sqlite3_value* value);
    // An empty text is NULL, any other text is bound as it stands.
    static CSqliteParam TextOrNull(const std::string& s);
    static CSqliteParam TextOrNull(std::string&&) = delete;
    // 0 is NULL, any other value a 32-bit integer.
    static CSqliteParam IntOrNull(int32_t x);
    // A 32-bit word that must keep all its bits, sign-extended to 64 bits.
    static CSqliteParam Word(uint32_t w);
    // An arbitrary tag, for callers that pass tags through.
    static CSqliteParam Tagged(int32_t tag);
};

using CSqliteParams = std::vector<CSqliteParam>;

// One result row: values keyed by column name. An entry holding std::monostate is a NULL;
// a BLOB column has no entry at all. Integers keep all 64 bits (message keys may use them).
using CSqliteValue = std::variant<std::monostate, int64_t, double, std::string>;

class CSqliteRow {
public:
    using Columns = std::unordered_map<std::string, size_t>;  // name -> slot

    CSqliteRow(std::shared_ptr<const Columns> columns, std::vector<CSqliteValue> values,
               std::vector<bool> present)
        : columns_(std::move(columns)), values_(std::move(values)), present_(std::move(present)) {}

    // The entry for a column name, or nullptr when the row has none.
    const CSqliteValue* Find(const std::string& name) const;

private:
    std::shared_ptr<const Columns> columns_;
    std::vector<CSqliteValue> values_;
    std::vector<bool> present_;
};

using _CSqliteMap = CSqliteRow;
using CSqliteList = std::vector<CSqliteRow>;

// How long a statement waits for another connection's lock before it fails as busy.
inline constexpr int kBusyTimeoutMs = 5000;

// The wait of connections opened from now on (kBusyTimeoutMs unless changed). Tests shorten it
// so that a database another connection holds fails at once instead of after seconds.
void SetBusyTimeoutMs(int ms);
// The wait that connections opened now get.
int BusyTimeoutMs();

// Opens (SQLite creates a missing file). open failed = 1 and last error set on failure.
void OpenDatabase(CSqliteDb& db, const std::string& path);

// 1 on success, 0 on failure. A statement that yields a row is a failure.
int SqliteExec(CSqliteDb& db, const std::string& sql, CSqliteParams params = {});

// How many rows the last insert, update or delete on the connection changed.
int SqliteChanges(const CSqliteDb& db);

// The rows, or nullptr on failure. A step that fails is a failed query: no shortened list.
std::unique_ptr<CSqliteList> SqliteQuery(CSqliteDb& db, const std::string& sql,
                                         CSqliteParams params = {});

// Streams the rows to visit one at a time (none is kept); visit returns false to stop early.
// 1 on success (stopped or not), 0 on failure. The row is valid only during the call; visit
// may run other statements on the connection, not this one.
int SqliteForEachRow(CSqliteDb& db, const std::string& sql, CSqliteParams params,
                     const std::function<bool(const CSqliteRow&)>& visit);

// 0 = value stored in out; 1 = no row or NULL (out untouched); -1 = failure.
int SqliteQueryInt(CSqliteDb& db, const std::string& sql, int32_t& out,
                   CSqliteParams params = {});
// The same with all 64 bits of the value (message and recipient keys).
int SqliteQueryInt64(CSqliteDb& db, const std::string& sql, int64_t& out,
                     CSqliteParams params = {});

// The ends of a transaction, for the write groups below and the read scopes alike.
inline constexpr const char* kCommitSql = "COMMIT TRANSACTION";
inline constexpr const char* kRollbackSql = "ROLLBACK TRANSACTION";

// True when the group is open: the outer begin ran, or an open group was nested into. A failed
// begin (another connection holds the database past the wait, a read-only file) leaves
// depth 0 and the error in last error.
// SQLite ends a transaction by itself on some failures (a full disk among them). The group is
// then gone though the depth says it is open: every statement run in it from then on fails with
// the failure that ended it, instead of running, and committing, on its own; the commit fails
// the same way (the depth stays, as after any failed commit); the rollback finds nothing left
// to undo and brings the depth to 0.
bool BeginTransaction(CSqliteDb& db);
void CommitTransaction(CSqliteDb& db);
bool RollbackTransaction(CSqliteDb& db);
// Whether the last failure was another connection holding the database past the busy timeout.
bool IsBusy(const CSqliteDb& db);
// Whether the last failure was the disk (or the file's size limit) refusing the database more
// room: SQLite's "database or disk is full".
bool IsDiskFull(const CSqliteDb& db);

std::string GetText(const CSqliteRow& row, const std::string& column);
// The low 32 bits of an integer column; 0 when missing or NULL.
int32_t GetInt(const CSqliteRow& row, const std::string& column);
// All 64 bits, for keys: a message key may lie beyond 32 bits.
int64_t GetInt64(const CSqliteRow& row, const std::string& column);
bool IsNull(const CSqliteRow& row, const std::string& column);

}  // namespace parvox
