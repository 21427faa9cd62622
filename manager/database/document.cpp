#include "manager/database/document.h"

#include "manager/database/location.h"
#include "manager/database/schema.h"
#include "manager/database/strings.h"

#include <sys/stat.h>

namespace parvox {

CZorbelDoc::CZorbelDoc(const std::string& path, bool buildTallies)
    : path_(path.empty() ? DefaultDatabasePath() : path), m_pDb(std::make_unique<CSqliteDb>()) {
    struct stat st {};
    const bool missing = ::stat(path_.c_str(), &st) != 0;
    if (missing) CreateDatabaseFile(path_);
    OpenDatabase(*m_pDb, path_);
    if (m_pDb->openFailed) {
        openOutcome_ = Outcome{strings::kIds105OpenDatabaseFailed, true};
        return;
    }
    // A file of zero bytes (made by touch, or left by a copy that failed) is a database with
    // nothing in it yet: it gets the schema in place, keeping the file itself.
    if (!missing && S_ISREG(st.st_mode) && st.st_size == 0 && !CreateSchema(*m_pDb)) {
        openOutcome_ = Outcome{strings::kIds105OpenDatabaseFailed, true};
        return;
    }
    TuneConnection(*m_pDb);
    EnsureIndexes(*m_pDb, buildTallies);
}

}  // namespace parvox
