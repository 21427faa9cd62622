// A file whose failures are exceptions naming the file and the system's cause, like
// "Cannot open file 'x.pvx': No such file or directory." Reads and writes are buffered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <sys/types.h>
#include <string>
#include <vector>

namespace parvox {

class FileException : public std::runtime_error {
public:
    FileException(std::string message, std::string path, int error)
        : std::runtime_error(std::move(message)), path_(std::move(path)), error_(error) {}
    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

private:
    std::string path_;
    int error_;
};

// What a file type that is not a regular file is called in messages ("a FIFO", "a character
// device", ...); nullptr for a regular file.
const char* NotRegularKind(mode_t mode);

class File {
public:
    enum class Mode {
        // An existing regular file, read only; others may read and write it meanwhile. Anything
        // else (a FIFO, a device, a socket, a folder) is refused before it is opened:
        // "Cannot open file 'P': It is a FIFO, not a regular file."
        Read,
        CreateWrite,  // create or empty the file, read and write
    };

    File() = default;
    File(const std::string& path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Takes ownership of an open descriptor (used for temporary files).
    static File FromDescriptor(int fd, std::string path);

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Reads up to size bytes; fewer only at the end of the file.
    size_t Read(void* buffer, size_t size);
    // Reads one byte; false at the end of the file.
    bool ReadByte(uint8_t& out);
    // Reads a little-endian 32-bit word; false when the file ends first.
    bool ReadU32(uint32_t& out);

    void Write(const void* data, size_t size);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    void WriteU32(uint32_t value);

    // Hands buffered bytes to the system.
    void Flush();
    // Flush, then force the bytes to storage.
    void Sync();

    void Seek(uint64_t offset);
    uint64_t Position() const;
    uint64_t Length();
    // Bytes between the position and the end of the file.
    uint64_t Remaining();

    void Close();

private:
    [[noreturn]] void Fail(const char* action) const;
    void FlushWrites();
    void DropReadBuffer();
    void Release() noexcept;

    int fd_ = -1;
    std::string path_;
    uint64_t pos_ = 0;  // logical position
    std::vector<uint8_t> readBuf_;
    size_t readAt_ = 0;
    std::vector<uint8_t> writeBuf_;
};

// "Cannot <action> file '<path>': <cause>."
std::string FileErrorText(const char* action, const std::string& path, int error);

}  // namespace parvox
