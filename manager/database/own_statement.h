// A prepared statement that an object keeps for its own life, for the MMS tables: their reads
// and writes bind and read blobs, which the row API (sqlite_db.h) does not carry, and an import
// runs the same few statements for every chunk. Failures leave SQLite's text in the
// connection's last error. Used by the thread that owns the connection.
#pragma once

#include "manager/database/sqlite_db.h"

#include <cstdint>
#include <string_view>

namespace parvox {

class OwnStatement {
public:
    // Prepares sql; on failure the statement is empty and last error tells why.
    OwnStatement(CSqliteDb& db, const char* sql);
    ~OwnStatement();
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }

    // Parameters by 1-based position. Texts and blobs are bound without a copy: they must stay
    // until the statement has run (Run, or the last Row).
    OwnStatement& Int64(int index, int64_t value);
    OwnStatement& Text(int index, std::string_view value);
    OwnStatement& Blob(int index, std::string_view bytes);
    OwnStatement& Null(int index);

    // Runs a statement that returns no row; true on success. Resets it either way.
    bool Run();
    // Steps a query: true with a row to read, false at the end or on a failure (failed() tells
    // which). Reset() after the last row read, before binding anew.
    bool Row();
    bool Failed() const { return failed_; }
    void Reset();

    int64_t ColumnInt64(int column) const;
    std::string_view ColumnText(int column) const;  // empty for NULL
    std::string_view ColumnBlob(int column) const;  // empty for NULL
    bool ColumnIsNull(int column) const;

private:
    bool Bound(int rc);

    CSqliteDb& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

}  // namespace parvox
