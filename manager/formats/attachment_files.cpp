/*
 * Streams one MMS part from the database into a new file. SaveMmsAttachmentIn opens the folder
 * once and creates the file, or removes it after a failure, relative to that descriptor, so the
 * folder's path is not looked up again in between. Numbered names are tried until one can be
 * created, then WriteMmsPart copies the chunks. Error texts pass through Utf8ToAnsi, while the
 * returned name stays as created.
 */
#include "manager/formats/attachment_files.h"

#include "manager/database/changes.h"
#include "platform/codepage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace parvox {
namespace {

// How many numbered names are tried before giving up.
constexpr int kMaxNumberedNames = 1000;

// Closes a descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string Joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Splits at the last dot: "photo.jpg" with n = 2 gives "photo (2).jpg", and "a.tar.gz" gives
// "a.tar (2).gz".
std::string NumberedFileName(const std::string& name, int n) {
    if (n <= 1) return name;
    const size_t dot = name.rfind('.');
    // A dot at the start is no extension (the safe names never start with one).
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string ext = hasExtension ? name.substr(dot) : "";
    return stem + " (" + std::to_string(n) + ")" + ext;
}

// The callback asks for the next chunk each time, so false comes from the read itself; a failing
// Write leaves by exception, before that chunk is counted.
bool WriteMmsPart(CSqliteDb& db, const MmsPart& part, File& out, const ChunkWritten& wrote) {
    return ReadMmsPart(db, part.partId, [&](std::string_view chunk) {
        out.Write(chunk.data(), chunk.size());
        if (wrote) wrote(chunk.size());
        return true;
    });
}

SavedAttachment SaveMmsAttachmentIn(CSqliteDb& db, const MmsPart& part, const std::string& folder,
                                    mode_t mode, const ChunkWritten& wrote) {
    Descriptor dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return {{},
                {Utf8ToAnsi("Cannot save into folder '" + folder + "': " + std::strerror(errno) +
                            "."),
                 true}};
    const std::string safe = SafeAttachmentFileName(part);
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string name = NumberedFileName(safe, n);
        // O_EXCL makes the test for a free name and the creation one step, so another program
        // cannot take the name in between.
        const int fd = ::openat(dir.fd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // Just a taken name is worth another number; an error such as a missing permission
            // ends the search at once.
            if (errno == EEXIST) continue;
            return {{}, {Utf8ToAnsi(FileErrorText("create", Joined(folder, name), errno)), true}};
        }
        const std::string path = Joined(folder, name);
        try {
            File out = File::FromDescriptor(fd, path);
            const bool read = WriteMmsPart(db, part, out, wrote);
            // Closed inside the try, so a FileException raised by closing also removes the file.
            if (read) out.Close();
            if (!read) {
                ::unlinkat(dir.fd, name.c_str(), 0);
                return {{}, ErrorOccurred(db)};
            }
            return {name, {}};
        } catch (const FileException& e) {
            ::unlinkat(dir.fd, name.c_str(), 0);
            return {{}, {Utf8ToAnsi(e.what()), true}};
        }
    }
    return {{}, {Utf8ToAnsi(FileErrorText("create", Joined(folder, safe), EEXIST)), true}};
}

}  // namespace parvox
