#include "manager/database/document.h"

#include "manager/database/drift.h"
#include "manager/database/location.h"
#include "manager/database/schema.h"
#include "manager/database/strings.h"
#include "platform/codepage.h"
#include "platform/data_location.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

namespace parvox {
namespace {

// "Failed to open database file 'PATH': REASON." (the path in the code page, like every text).
std::string OpenFailureText(const std::string& path, const std::string& reason) {
    return DataFileFailureText(strings::kIds105OpenDatabaseFailed, Utf8ToAnsi(path), reason);
}

// Why opening the connection failed: the system's error when one lies behind it.
std::string OpenFailureReason(const CSqliteDb& db) {
    return DataFileFailureReason(db.connection ? sqlite3_system_errno(db.connection) : 0,
                                 db.lastError);
}

}  // namespace

CZorbelDoc::CZorbelDoc(const std::string& path, bool buildTallies)
    : path_(path.empty() ? DefaultDatabasePath() : path), m_pDb(std::make_unique<CSqliteDb>()) {
    struct stat st {};
    const bool missing = ::stat(path_.c_str(), &st) != 0;
    if (!missing && S_ISDIR(st.st_mode)) {
        Fail(OpenFailureText(path_, DataFileFailureReason(EISDIR, {})));
        return;
    }
    if (missing) CreateDatabaseFile(path_);
    OpenDatabase(*m_pDb, path_);
    if (m_pDb->openFailed) {
        Fail(OpenFailureText(path_, OpenFailureReason(*m_pDb)));
        return;
    }
    // A file of zero bytes (made by touch, or left by a copy that failed) is a database with
    // nothing in it yet: it gets the schema in place, keeping the file itself.
    if (!missing && S_ISREG(st.st_mode) && st.st_size == 0 && !CreateSchema(*m_pDb)) {
        Fail(OpenFailureText(path_, m_pDb->lastError));
        return;
    }
    // Only a file with the message tables is used: another program's file is never changed,
    // not even by the indexes added below.
    switch (CheckMessageDatabase(*m_pDb)) {
        case DatabaseCheck::Messages: break;
        case DatabaseCheck::Other:
            Fail("'" + Utf8ToAnsi(path_) + "' is not a Parvox message database.");
            return;
        case DatabaseCheck::Failed:
            Fail(OpenFailureText(path_, IsBusy(*m_pDb) ? strings::kDatabaseBusy
                                                       : m_pDb->lastError));
            return;
    }
    TuneConnection(*m_pDb);
    // A database made just now has no messages: its tallies take no time to build.
    const bool empty = missing || (S_ISREG(st.st_mode) && st.st_size == 0);
    EnsureIndexes(*m_pDb, buildTallies || empty);
    // So is what another program's changes past the triggers left behind, where the file can
    // be written.
    if (buildTallies && CanWriteDatabase(*m_pDb))
        if (const std::optional<Drift> drift = FindDrift(*m_pDb); drift && drift->Any())
            RepairDrift(*m_pDb, *drift);
}

void CZorbelDoc::Fail(std::string text) {
    // Closed, the connection can change nothing; every later statement fails with this text.
    m_pDb->Close();
    m_pDb->openFailed = 1;
    m_pDb->lastError = text;
    openOutcome_ = Outcome{std::move(text), true};
}

}  // namespace parvox
