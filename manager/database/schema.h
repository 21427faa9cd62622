// The message database file: its schema, the indexes that keep lookups off full scans, and the
// creation of a new, empty file.
#pragma once

#include "manager/database/sqlite_db.h"

#include <string>

namespace parvox {

// The statements that make an empty database: page size 1024, UTF-8, the tables SMSMsg and
// MsgRec with AUTOINCREMENT keys, the views NameTable and AddressTable, and the sequence row
// (SMSMsg, NULL).
const std::vector<std::string>& SchemaStatements();

// Creates the empty database at path. The file is built beside the target under a temporary
// name and renamed into place, so a failure never leaves a half-made database. False on any
// failure (nothing is reported; opening the path later tells what is wrong).
bool CreateDatabaseFile(const std::string& path);

// Runs the schema statements on an empty database (a file of zero bytes is one); false on the
// first failure.
bool CreateSchema(CSqliteDb& db);

enum class DatabaseCheck {
    Messages,  // the file holds the message tables SMSMsg and MsgRec
    Other,     // no SQLite database at all, or one without those tables (another program's)
    Failed,    // the file could not be read (busy, I/O error, damaged); the reason in last error
};

// What the open file is, by reading its schema; changes nothing.
DatabaseCheck CheckMessageDatabase(CSqliteDb& db);

// Adds the indexes behind the duplicate test, the folder counts and pages, the contact queries
// and the per-message recipient queries. An index changes no result. Failures are ignored: on a
// file that is not a database, the first real operation reports SQLite's error.
// With withTallies the kept tallies and the search index are built too where they are missing
// (see tallies.h, search_index.h); a window builds them itself, under its progress dialog.
void EnsureIndexes(CSqliteDb& db, bool withTallies = true);

// Gives the connection a page cache of 8 MiB. With 1024-byte pages SQLite's default of 2 MiB is
// too small for the indexes of a large database: an import then spills and rereads pages
// mid-transaction and runs several times slower. A setting of this connection only; the file is
// not touched, and a failure is ignored like that of the indexes.
void TuneConnection(CSqliteDb& db);

// The page cache of an import, given back to the connection's own afterwards: 64 MiB holds the
// pages that a large import keeps coming back to (the leaves of every index keyed by address or
// name, the tallies), which otherwise go to the file and are read back for each record. Memory
// grows to it only as the import needs it.
void WidenCacheForImport(CSqliteDb& db);
void RestoreCache(CSqliteDb& db);

// The page cache of an import once it stores MMS parts: their pages pass through the cache once
// and are not read again, so a wide cache would only fill with them; 16 MiB keeps the import's
// memory flat however much the parts weigh. RestoreCache gives the connection its own back.
void NarrowCacheForParts(CSqliteDb& db);

}  // namespace parvox
