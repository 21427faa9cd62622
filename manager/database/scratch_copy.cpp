/*
 * Copies an open database into a fresh temporary file with SQLite's online backup, and removes
 * that file with the object that owns it.
 */
#include "manager/database/scratch_copy.h"

#include "manager/database/schema.h"
#include "manager/database/strings.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace parvox {

std::unique_ptr<ScratchCopy> ScratchCopy::Make(CSqliteDb& from, std::string& error) {
    const char* env = std::getenv("TMPDIR");
    std::string name = std::string(env && *env == '/' ? env : "/tmp") + "/parvox-check-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "Cannot create a temporary copy in '" + name.substr(0, name.rfind('/')) +
                "': " + std::strerror(errno);
        return nullptr;
    }
    ::close(fd);
    // From here the object owns the file, so each early return below also closes and removes it.
    std::unique_ptr<ScratchCopy> copy(new ScratchCopy(name));
    OpenDatabase(copy->db_, name);
    if (copy->db_.openFailed) {
        error = copy->db_.lastError;
        return nullptr;
    }
    sqlite3_backup* backup =
        sqlite3_backup_init(copy->db_.connection, "main", from.connection, "main");
    if (!backup) {
        error = sqlite3_errmsg(copy->db_.connection);
        return nullptr;
    }
    // A page count of -1 copies all pages in one step, so anything but SQLITE_DONE is a failure.
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
        const int code = stepped & 0xFF;
        error = code == SQLITE_BUSY || code == SQLITE_LOCKED ? strings::kDatabaseBusy
                                                             : sqlite3_errstr(stepped);
        return nullptr;
    }
    TuneConnection(copy->db_);
    return copy;
}

ScratchCopy::~ScratchCopy() {
    // The connection is closed before its files are unlinked.
    db_.Close();
    ::unlink(path_.c_str());
    ::unlink((path_ + "-journal").c_str());
}

}  // namespace parvox
