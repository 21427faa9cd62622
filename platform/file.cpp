/*
 * Wraps a POSIX descriptor with a read buffer and a write buffer, and turns failed system calls
 * into FileException. pos_ is the position the caller sees; the descriptor's own offset is ahead
 * of it by the unread bytes in readBuf_, or behind it by the bytes waiting in writeBuf_. The two
 * are not pending together: reading flushes writes first, and writing drops read-ahead first. Call
 * Close to learn whether the last bytes were written, because the destructor swallows that
 * failure.
 */
#include "platform/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvox {
namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

std::string FileErrorText(const char* action, const std::string& path, int error) {
    return std::string("Cannot ") + action + " file '" + path + "': " + std::strerror(error) + ".";
}

const char* NotRegularKind(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

namespace {

// A folder gets the system's own EISDIR wording, as NotRegularKind has no name for it. The mode
// must not be a regular file's: NotRegularKind would return null, which cannot be appended to a
// string.
[[noreturn]] void ThrowNotRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) throw FileException(FileErrorText("open", path, EISDIR), path, EISDIR);
    throw FileException("Cannot open file '" + path + "': It is " + NotRegularKind(mode) +
                            ", not a regular file.",
                        path, EINVAL);
}

}  // namespace

File::File(const std::string& path, Mode mode) : path_(path) {
    if (mode == Mode::Read) {
        // A FIFO would hold the open (and every read after it) until some other program
        // writes, and opening a device may do something of its own: only a regular file is
        // read, and that is known before it is opened.
        struct stat st{};
        // stat follows symbolic links, so a link to a regular file is accepted.
        if (::stat(path.c_str(), &st) != 0) Fail("open");
        if (!S_ISREG(st.st_mode)) ThrowNotRegular(path, st.st_mode);
    }
    // O_NONBLOCK: a FIFO put in the file's place since the look cannot hold the open either;
    // on a regular file it changes nothing.
    const int flags = mode == Mode::Read ? (O_RDONLY | O_NONBLOCK | O_NOCTTY)
                                         : (O_RDWR | O_CREAT | O_TRUNC);
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(mode == Mode::Read ? "open" : "create");
    struct stat st{};
    // Looks again at what was really opened, since the path may have come to name something else
    // after the stat above.
    if (::fstat(fd_, &st) == 0 && (S_ISDIR(st.st_mode) ||
                                   (mode == Mode::Read && !S_ISREG(st.st_mode)))) {
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        Release();
        ThrowNotRegular(path, st.st_mode);
    }
    // Non-blocking mode was wanted for the open alone; later reads wait as usual.
    if (mode == Mode::Read) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

// pos_ starts at 0, so fd should stand at the start of its file; otherwise Position and the seek
// in DropReadBuffer are off.
File File::FromDescriptor(int fd, std::string path) {
    File f;
    f.fd_ = fd;
    f.path_ = std::move(path);
    return f;
}

File::~File() {
    if (fd_ >= 0) {
        try {
            FlushWrites();
        } catch (...) {
            // A destructor cannot report; callers that care call Close() first.
        }
        Release();
    }
}

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The file held so far is flushed and closed first. A failed flush is lost here, as the
        // function is noexcept.
        if (fd_ >= 0) {
            try {
                FlushWrites();
            } catch (...) {
            }
            Release();
        }
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        pos_ = other.pos_;
        readBuf_ = std::move(other.readBuf_);
        readAt_ = other.readAt_;
        writeBuf_ = std::move(other.writeBuf_);
        // Leaves the source closed, so that its destructor does not close the descriptor now owned
        // here.
        other.fd_ = -1;
        other.pos_ = 0;
        other.readAt_ = 0;
    }
    return *this;
}

// Discards bytes still waiting in writeBuf_; whoever wants them kept flushes first.
void File::Release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readBuf_.clear();
    readAt_ = 0;
    writeBuf_.clear();
}

void File::Fail(const char* action) const {
    // Saved before anything else, because building the message may change errno. For the same
    // reason Fail must follow the failed call directly.
    const int error = errno;
    throw FileException(FileErrorText(action, path_, error), path_, error);
}

size_t File::Read(void* buffer, size_t size) {
    FlushWrites();
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (readAt_ < readBuf_.size()) {
            const size_t n = std::min(size - done, readBuf_.size() - readAt_);
            std::memcpy(out + done, readBuf_.data() + readAt_, n);
            readAt_ += n;
            done += n;
            pos_ += n;
            continue;
        }
        // A large remainder goes straight into the caller's memory. With an empty buffer, Read of
        // 70000 bytes asks for all of them directly; if 66000 arrive, the last 4000 come through
        // readBuf_.
        if (size - done >= kBufferSize) {
            const ssize_t n = ::read(fd_, out + done, size - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail("read");
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
            pos_ += static_cast<uint64_t>(n);
            continue;
        }
        readBuf_.resize(kBufferSize);
        ssize_t n;
        do {
            n = ::read(fd_, readBuf_.data(), kBufferSize);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            // The buffer was sized before the read, so without this its filler bytes would pass
            // for file data.
            readBuf_.clear();
            Fail("read");
        }
        readBuf_.resize(static_cast<size_t>(n));
        readAt_ = 0;
        if (n == 0) break;
    }
    return done;
}

bool File::ReadByte(uint8_t& out) {
    // The shortcut skips the flush in Read, so it is taken only when no writes are waiting.
    if (readAt_ < readBuf_.size() && writeBuf_.empty()) {
        out = readBuf_[readAt_++];
        ++pos_;
        return true;
    }
    return Read(&out, 1) == 1;
}

bool File::ReadU32(uint32_t& out) {
    uint8_t b[4];
    // When the file ends early, the one to three bytes left are consumed and out is unchanged.
    // Bytes 01 02 00 00 give 513.
    if (Read(b, 4) != 4) return false;
    out = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
}

void File::DropReadBuffer() {
    // After 10 bytes read from a 100-byte file the descriptor stands at 100 and pos_ at 10. With
    // the buffer used up the two agree and no seek is needed.
    if (readAt_ < readBuf_.size()) {
        // The descriptor is ahead of the logical position; put it back.
        if (::lseek(fd_, static_cast<off_t>(pos_), SEEK_SET) < 0) Fail("seek in");
    }
    readBuf_.clear();
    readAt_ = 0;
}

void File::Write(const void* data, size_t size) {
    if (fd_ < 0) {
        // No system call has failed here, so errno is set by hand for Fail to report.
        errno = EBADF;
        Fail("write");
    }
    DropReadBuffer();
    const auto* bytes = static_cast<const uint8_t*>(data);
    writeBuf_.insert(writeBuf_.end(), bytes, bytes + size);
    // Advances before the bytes reach the system, so a failure may surface only in a later call
    // that flushes.
    pos_ += size;
    if (writeBuf_.size() >= kBufferSize) FlushWrites();
}

void File::WriteU32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Write(b, 4);
}

void File::FlushWrites() {
    size_t done = 0;
    while (done < writeBuf_.size()) {
        const ssize_t n = ::write(fd_, writeBuf_.data() + done, writeBuf_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Dropped so that the destructor or a later call does not write the same bytes again
            // after a partial write.
            writeBuf_.clear();
            Fail("write");
        }
        done += static_cast<size_t>(n);
    }
    writeBuf_.clear();
}

void File::Flush() {
    if (fd_ < 0) return;
    FlushWrites();
}

void File::Sync() {
    Flush();
    if (fd_ >= 0 && ::fsync(fd_) != 0) Fail("write");
}

void File::Seek(uint64_t offset) {
    FlushWrites();
    readBuf_.clear();
    readAt_ = 0;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("seek in");
    // Set only once lseek has succeeded, so a failed seek leaves the old position.
    pos_ = offset;
}

uint64_t File::Position() const { return pos_; }

uint64_t File::Length() {
    // Bytes still in the buffer are not yet counted by fstat.
    FlushWrites();
    struct stat st{};
    if (::fstat(fd_, &st) != 0) Fail("read");
    return static_cast<uint64_t>(st.st_size);
}

uint64_t File::Remaining() {
    const uint64_t length = Length();
    // Seek may go past the end, where the unsigned subtraction would wrap to a huge number.
    return length > pos_ ? length - pos_ : 0;
}

void File::Close() {
    if (fd_ < 0) return;
    FlushWrites();
    const int fd = fd_;
    // Cleared before close, so a failing close is not repeated by the destructor. If the flush
    // above throws, fd_ is still set and the destructor closes it.
    fd_ = -1;
    readBuf_.clear();
    readAt_ = 0;
    if (::close(fd) != 0) Fail("close");
}

}  // namespace parvox
