#include "manager/database/document.h"

#include "manager/database/location.h"
#include "manager/database/schema.h"
#include "manager/database/strings.h"

#include <sys/stat.h>

namespace parvox {

CZorbelDoc::CZorbelDoc(const std::string& path)
    : path_(path.empty() ? DefaultDatabasePath() : path), m_pDb(std::make_unique<CSqliteDb>()) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) CreateDatabaseFile(path_);
    OpenDatabase(*m_pDb, path_);
    if (m_pDb->openFailed) {
        openOutcome_ = Outcome{strings::kIds105OpenDatabaseFailed, true};
        return;
    }
    TuneConnection(*m_pDb);
    EnsureIndexes(*m_pDb);
}

}  // namespace parvox
