#include "manager/database/export_target.h"

#include "manager/database/export.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/replace_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>

namespace parvox {
namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Whether two paths name one file: the same inode when `path` exists, else the same name in
// the same folder (a file that SQLite may create there at any moment).
bool SameFile(const std::string& path, const std::optional<FileId>& pathId,
              const std::string& other) {
    if (pathId) return pathId == IdOf(other);
    const auto folder = IdOf(FolderOf(path));
    return folder && folder == IdOf(FolderOf(other)) &&
           std::filesystem::path(path).filename() == std::filesystem::path(other).filename();
}

struct Companion {
    const char* suffix;
    const char* what;
};

constexpr std::array<Companion, 4> kCompanions = {{
    {"", "the message database being exported"},
    {"-journal", "the journal of the message database"},
    {"-wal", "the write-ahead log of the message database"},
    {"-shm", "the shared-memory file of the message database"},
}};

}  // namespace

std::optional<Outcome> RefuseDatabaseTarget(CSqliteDb& db, const std::string& target) {
    const char* name = db.connection ? sqlite3_db_filename(db.connection, "main") : nullptr;
    if (!name || !*name) return std::nullopt;  // in memory: no file to overwrite
    const std::string database = name;
    std::string resolved;
    try {
        resolved = FollowSymlinks(target);
    } catch (const FileException&) {
        return std::nullopt;  // a loop of links: writing the export reports it
    }
    const std::optional<FileId> targetId = IdOf(resolved);
    for (const Companion& c : kCompanions) {
        const std::string companion = database + c.suffix;
        if (!SameFile(resolved, targetId, companion)) continue;
        std::string text = "'" + target + "' is " + c.what;
        if (*c.suffix) text += " '" + database + "'";
        text += "; an export cannot be written over it.";
        return Outcome{ExportFailure(Utf8ToAnsi(text)), true};
    }
    return std::nullopt;
}

}  // namespace parvox
