#include "platform/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvox {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit for one path

[[noreturn]] void Throw(const char* action, const std::string& path, int error) {
    throw FileException(FileErrorText(action, path, error), path, error);
}

std::string FolderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// Creates "PREFIXxxxxxx" exclusively with mode 0666 less the umask, as any new file gets.
int CreateUniqueFile(const std::string& prefix, std::string& name) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed file in the temporary folder: nothing is left behind whatever happens to the run.
int CreateStagingFile(std::string& folder) {
    const char* env = std::getenv("TMPDIR");
    folder = env && *env == '/' ? env : "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name;
    const int named = CreateUniqueFile(folder + "/.parvox-tmp-", name);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// The new file takes the old one's owner and group where the process may give them, then its
// permission bits (after the owner, since a change of owner may clear set-id bits).
void CopyOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

void SyncFolder(const std::string& folder, const std::string& target) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing to sync through; the rename itself has happened
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder (EINVAL); anything else means the new name may
    // not survive a power loss, which the user should hear of.
    if (rc != 0 && error != EINVAL) Throw("write", target, error);
}

}  // namespace

std::string ReplaceTempPrefix(const std::string& target) {
    const std::filesystem::path p(target);
    const std::filesystem::path prefix =
        p.parent_path() / ("." + p.filename().string() + ".parvox-tmp-");
    return prefix.string();
}

std::string FollowSymlinks(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st{};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return current;
        link.resize(static_cast<size_t>(n));
        const std::filesystem::path next(link);
        current = next.is_absolute()
                      ? link
                      : (std::filesystem::path(current).parent_path() / next).string();
    }
    Throw("create", path, ELOOP);
}

ReplaceFile::ReplaceFile(std::string target) : target_(std::move(target)) {
    struct stat st{};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) Throw("create", target_, errno);
    if (exists && S_ISDIR(st.st_mode)) Throw("create", target_, EISDIR);

    int fd = -1;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, FIFO or socket: the kernel resolves the path (also /dev/stdout's links).
        final_ = target_;
        method_ = Method::InPlace;
    } else {
        final_ = FollowSymlinks(target_);
        fd = CreateUniqueFile(ReplaceTempPrefix(final_), temp_);
        if (fd < 0) {
            const int error = errno;
            const bool folderClosed = error == EACCES || error == EPERM;
            if (!exists || !folderClosed || ::access(final_.c_str(), W_OK) != 0)
                Throw("create", target_, error);
            temp_.clear();
            method_ = Method::InPlace;
        } else if (exists) {
            CopyOwnerAndMode(fd, st);
        }
    }
    if (method_ == Method::InPlace) {
        if (::access(final_.c_str(), W_OK) != 0) Throw("create", target_, errno);
        std::string folder;
        fd = CreateStagingFile(folder);
        if (fd < 0) Throw("create", folder, errno);
        stageFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (stageFd_ < 0) {
            const int error = errno;
            ::close(fd);
            Throw("create", folder, error);
        }
    }
    file_ = File::FromDescriptor(fd, target_);
}

ReplaceFile::~ReplaceFile() {
    if (!committed_) {
        try {
            file_.Close();
        } catch (...) {
        }
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    if (stageFd_ >= 0) ::close(stageFd_);
}

void ReplaceFile::Commit() {
    if (method_ == Method::Rename)
        CommitRename();
    else
        CommitInPlace();
}

void ReplaceFile::CommitRename() {
    file_.Sync();
    file_.Close();
    if (::rename(temp_.c_str(), final_.c_str()) != 0) Throw("write", target_, errno);
    committed_ = true;
    SyncFolder(FolderOf(final_), target_);
}

namespace {

// Makes room for `length` bytes in the open file `fd` before anything in it is overwritten, so
// that a full disk (or a file size limit) refuses the rewrite while the old content is whole.
// On failure the file gets its old length back and the cause is thrown.
void ReserveSpace(int fd, off_t oldLength, off_t length, const std::string& target) {
    if (length <= 0) return;
    int rc;
    do {
        rc = ::posix_fallocate(fd, 0, length);
    } while (rc == EINTR);
    if (rc == 0) return;
    // Whatever the attempt added beyond the old end (blocks, or zeros where the file system
    // cannot reserve and the C library writes instead) goes again; the old bytes were never
    // touched.
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > oldLength) (void)::ftruncate(fd, oldLength);
    Throw("write", target, rc);
}

}  // namespace

void ReplaceFile::CommitInPlace() {
    file_.Flush();
    struct stat st{};
    const bool regular = ::stat(final_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Opening a FIFO waits for its reader, as any writer into it does.
    const int out = ::open(final_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) Throw("open", target_, errno);
    off_t at = 0;
    off_t written = 0;  // bytes of the new content now in the target
    bool overwriting = false;
    try {
        if (regular) {
            struct stat staged{};
            if (::fstat(stageFd_, &staged) != 0) Throw("write", target_, errno);
            ReserveSpace(out, st.st_size, staged.st_size, target_);
        }
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::pread(stageFd_, buffer.data(), buffer.size(), at);
            if (n < 0) {
                if (errno == EINTR) continue;
                Throw("write", target_, errno);
            }
            if (n == 0) break;
            for (ssize_t done = 0; done < n;) {
                // write(), not pwrite(): a FIFO or a device has no offsets.
                const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    Throw("write", target_, errno);
                }
                overwriting = regular;
                done += w;
                written = at + done;
            }
            at += n;
        }
        // Written first, cut after: a longer old file never shows an empty moment.
        if (regular && (::ftruncate(out, at) != 0 || ::fsync(out) != 0))
            Throw("write", target_, errno);
    } catch (const FileException& e) {
        if (overwriting) (void)::ftruncate(out, written);
        ::close(out);
        if (!overwriting) throw;
        // The old bytes are gone in part: the file is cut where the new ones end, so that it
        // holds the start of the new content and nothing of the old, and the message says so.
        throw FileException(std::string(e.what()) + " " + kOverwrittenIncomplete, e.Path(),
                            e.Error());
    }
    if (::close(out) != 0) Throw("write", target_, errno);
    committed_ = true;
    file_.Close();
}

}  // namespace parvox
