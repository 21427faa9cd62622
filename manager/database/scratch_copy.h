// A copy of an open database in the temporary folder ($TMPDIR when it is an absolute path,
// else /tmp), for work that has to write while the file itself cannot be written: the full
// comparison of a read-only file builds its side tables afresh there. The copy is readable by
// its owner only; it and the journal SQLite keeps beside it are removed when the object goes.
// Used on one thread, like the connection it copies.
#pragma once

#include "manager/database/sqlite_db.h"

#include <memory>
#include <string>

namespace parvox {

class ScratchCopy {
public:
    // Copies the main database of `from` page by page. nullptr when that failed, with the
    // reason (the system's or SQLite's) in `error`; nothing is left behind then.
    static std::unique_ptr<ScratchCopy> Make(CSqliteDb& from, std::string& error);
    ~ScratchCopy();
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;

    CSqliteDb& Db() { return db_; }

private:
    explicit ScratchCopy(std::string path) : path_(std::move(path)) {}

    std::string path_;
    CSqliteDb db_;
};

}  // namespace parvox
