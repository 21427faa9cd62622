/*
 * Exercises File and ReplaceFile on real files in a temporary folder. The File tests cover the
 * wording of open errors, the refusal to read anything but regular files, and one handle that
 * mixes buffered writes, seeks and reads. The ReplaceFile test follows new content from a
 * temporary file to its target, which may change only at Commit; leaving the scope without Commit
 * drops the new content.
 */
#include "platform/file.h"
#include "platform/replace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace parvox {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

TEST(File, OpenErrorNamesFileAndCause) {
    TempDir dir;
    const std::string path = dir.File("missing.pvx");
    try {
        File f(path, File::Mode::Read);
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file '" + path + "': No such file or directory.");
        EXPECT_EQ(e.Path(), path);
    }
    // CreateWrite creates the file but not the folders missing above it, and a folder itself
    // cannot be opened for reading.
    EXPECT_THROW(File(dir.File("no/such/dir/x"), File::Mode::CreateWrite), FileException);
    EXPECT_THROW(File(dir.Path().string(), File::Mode::Read), FileException);
}

// A FIFO that nobody writes would hold a reader's open, and every read after it, for good; a
// device may do anything when opened. Only regular files are read, refused before the open.
// The test holds its FIFO open itself, so that a reader that opened it anyway would get past
// the open and fail the test instead of hanging it.
TEST(File, ReadsNothingButRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.pvx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_RDWR makes this one descriptor both reader and writer, so on Linux the open returns at
    // once without waiting for a peer.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    const std::string socketPath = dir.File("socket.pvx");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves room for the closing NUL: copy() adds none, but the rest of the
    // zeroed address supplies it. The bind below is what creates the socket's name in the folder.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string link = dir.File("link-to-pipe.pvx");
    std::filesystem::create_symlink(fifo, link);

    struct Case {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {
        {fifo, "a FIFO"},
        {link, "a FIFO"},  // followed to what it names
        {"/dev/null", "a character device"},
        {socketPath, "a socket"},
    };
    for (const Case& c : cases) {
        try {
            File f(c.path, File::Mode::Read);
            ADD_FAILURE() << c.path << " was opened for reading";
        } catch (const FileException& e) {
            // The message carries the path as the caller gave it, even for the link, while the
            // kind is that of the file the link leads to.
            EXPECT_EQ(std::string(e.what()), "Cannot open file '" + c.path + "': It is " +
                                                 c.kind + ", not a regular file.");
            EXPECT_EQ(e.Path(), c.path);
        }
    }
    ::close(sock);
    ::close(holder);

    // A regular file, also through a link, reads as ever; writing is no reading.
    WriteAll(dir.File("plain.pvx"), "bytes");
    std::filesystem::create_symlink(dir.File("plain.pvx"), dir.File("link.pvx"));
    File plain(dir.File("link.pvx"), File::Mode::Read);
    std::string got(5, '\0');
    EXPECT_EQ(plain.Read(got.data(), got.size()), 5u);
    EXPECT_EQ(got, "bytes");
    EXPECT_NO_THROW(File(dir.File("new.pvx"), File::Mode::CreateWrite));
}

TEST(File, BufferedReadWriteSeekAndLength) {
    TempDir dir;
    const std::string path = dir.File("a.bin");
    {
        File f(path, File::Mode::CreateWrite);
        f.Write(std::string(16, '\0'));
        f.WriteU32(0x01020304);
        f.Write(std::string(100000, 'x'));
        // 16 zero bytes, 4 for the number and 100000 times 'x'. The length must count what was
        // written although the file is not closed yet.
        EXPECT_EQ(f.Length(), 100020u);
        f.Seek(0);
        // Overwrites bytes 0 to 3 in place without changing the length. The read that follows
        // shows that a file opened with CreateWrite can also be read, and that switching from
        // writing to reading after a seek loses nothing.
        f.Write("HEAD");
        f.Seek(16);
        uint32_t v = 0;
        ASSERT_TRUE(f.ReadU32(v));
        EXPECT_EQ(v, 0x01020304u);
        // The read ended at offset 20, and 100020 - 20 leaves 100000.
        EXPECT_EQ(f.Remaining(), 100000u);
        f.Close();
    }
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 100020u);
    EXPECT_EQ(bytes.substr(0, 4), "HEAD");
    // Numbers are stored with the low byte first, so 0x01020304 starts with 04.
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x04\x03\x02\x01", 4));

    File r(path, File::Mode::Read);
    // The offset of the last byte: one read succeeds, and the reads after it report the end by
    // returning false, not by throwing.
    r.Seek(100019);
    uint8_t b = 0;
    EXPECT_TRUE(r.ReadByte(b));
    EXPECT_EQ(b, 'x');
    EXPECT_FALSE(r.ReadByte(b));
    uint32_t v = 0;
    EXPECT_FALSE(r.ReadU32(v));
}

TEST(ReplaceFile, TargetUntouchedUntilCommit) {
    TempDir dir;
    const std::string target = dir.File("out.pvx");
    WriteAll(target, "previous");
    {
        ReplaceFile out(target);
        out.Output().Write("half written");
        // Pushes the bytes out of the buffer, so that the unchanged target shows they went
        // elsewhere and were not merely still waiting in memory.
        out.Output().Flush();
        EXPECT_EQ(ReadAll(target), "previous");
    }  // abandoned: the temporary file goes, the target stays
    EXPECT_EQ(ReadAll(target), "previous");
    // Counts the folder's entries: one means that only the target is left, with no temporary file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()), 1);
    {
        ReplaceFile out(target);
        out.Output().Write("new content");
        out.Commit();
    }
    EXPECT_EQ(ReadAll(target), "new content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()), 1);
    // Refused on construction already, before a caller has produced any output.
    EXPECT_THROW(ReplaceFile(dir.File("missing/dir/x.pvx")), FileException);
}

}  // namespace
}  // namespace parvox
