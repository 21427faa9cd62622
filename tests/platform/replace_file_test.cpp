// What replacing a file keeps: permission bits, owner, symbolic links, devices and FIFOs, files
// in folders that cannot take a new name; and what it leaves behind when it fails or is killed.
#include "platform/replace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace parvox {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

void Replace(const std::string& target, const std::string& bytes) {
    ReplaceFile out(target);
    out.Output().Write(bytes);
    out.Commit();
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process, as the unprivileged user "nobody" when the tests run as root
// (root passes every permission check, which would make a permission case meaningless).
// Returns the child's exit status.
int RunInChild(bool dropRoot, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (dropRoot && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        int status = 2;
        try {
            status = body();
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReplaceFileKeeps, PermissionBitsOfTheOldFile) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {0600, 0640, 0644, 0400, 0755}) {
        const std::string target = dir.File("archive.pvx");
        WriteAll(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        Replace(target, "new");
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(StatOf(target).st_mode & 07777, mode) << std::oct << mode;
        fs::remove(target);
    }
    // A new file gets what any new file gets: 0666 less the umask.
    Replace(dir.File("fresh.pvx"), "x");
    EXPECT_EQ(StatOf(dir.File("fresh.pvx")).st_mode & 07777, 0644u);
    ::umask(mask);
}

TEST(ReplaceFileKeeps, OwnerAndGroupWhereTheProcessMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    const std::string target = dir.File("theirs.pvx");
    WriteAll(target, "old");
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    Replace(target, "new");
    const struct stat st = StatOf(target);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(ReadAll(target), "new");
}

TEST(ReplaceFileKeeps, SymbolicLinksAndReplacesTheirFinalTarget) {
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const std::string real = dir.File("real/data.pvx");
    WriteAll(real, "old");
    ::chmod(real.c_str(), 0600);
    struct Case {
        const char* link;
        const char* pointsTo;
    };
    // A relative link, a chain of two, and an absolute one.
    const Case links[] = {{"one", "real/data.pvx"}, {"two", "one"}, {"abs", nullptr}};
    for (const Case& c : links)
        fs::create_symlink(c.pointsTo ? fs::path(c.pointsTo) : fs::path(real), dir.Path() / c.link);
    for (const Case& c : links) {
        const std::string content = std::string("via ") + c.link;
        ReplaceFile out(dir.File(c.link));
        EXPECT_EQ(out.FinalTarget(), (dir.Path() / "real/data.pvx").string()) << c.link;
        out.Output().Write(content);
        out.Commit();
        EXPECT_TRUE(fs::is_symlink(dir.Path() / c.link)) << c.link;
        EXPECT_EQ(ReadAll(real), content);
        EXPECT_EQ(StatOf(real).st_mode & 07777, 0600u);
    }
    EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"data.pvx"});

    // A link to a file not yet there creates that file and stays a link.
    fs::create_symlink("real/later.pvx", dir.Path() / "dangling");
    Replace(dir.File("dangling"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling"));
    EXPECT_EQ(ReadAll(dir.File("real/later.pvx")), "made");

    // A loop of links is refused with the system's own words.
    fs::create_symlink("loop-b", dir.Path() / "loop-a");
    fs::create_symlink("loop-a", dir.Path() / "loop-b");
    try {
        ReplaceFile out(dir.File("loop-a"));
        FAIL() << "a loop of links was accepted";
    } catch (const FileException& e) {
        EXPECT_EQ(e.Error(), ELOOP);
    }
}

TEST(ReplaceFileWritesInPlace, AFifoGetsTheWholeFileAndStaysAFifo) {
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    {
        ReplaceFile out(fifo);
        EXPECT_EQ(out.GetMethod(), ReplaceFile::Method::InPlace);
        out.Output().Write(std::string(200000, 'a'));
        // Seeking back works whatever the target is: a transfer file's digest is written last.
        out.Output().Seek(0);
        out.Output().Write("HEAD");
        out.Commit();
    }
    reader.join();
    EXPECT_EQ(received, "HEAD" + std::string(199996, 'a'));
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

// The devices are made in the test's own folder where the process may (root), so that the test
// neither depends on nor risks the system's /dev; else the system's, checked before use.
std::string Device(const TempDir& dir, const char* name, unsigned minor) {
    const std::string own = dir.File(name);
    if (::mknod(own.c_str(), S_IFCHR | 0666, ::makedev(1, minor)) == 0) {
        const int fd = ::open(own.c_str(), O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
            return own;
        }
        ::unlink(own.c_str());
    }
    const std::string system = std::string("/dev/") + name;
    struct stat st{};
    return ::stat(system.c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? system : std::string();
}

TEST(ReplaceFileWritesInPlace, CharacterDevicesAreWrittenNotReplaced) {
    TempDir dir;
    const std::string null = Device(dir, "null", 3), full = Device(dir, "full", 7);
    if (null.empty() || full.empty()) GTEST_SKIP() << "no null and full devices to write";
    const struct stat before = StatOf(null);
    {
        ReplaceFile out(null);
        // Checked before committing, so that a fault here can never replace a device.
        ASSERT_EQ(out.GetMethod(), ReplaceFile::Method::InPlace);
        EXPECT_TRUE(out.TemporaryPath().empty());
        out.Output().Write("discarded");
        out.Commit();
    }
    const struct stat after = StatOf(null);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);

    // A device that refuses the bytes is reported with the system's words.
    ReplaceFile out(full);
    ASSERT_EQ(out.GetMethod(), ReplaceFile::Method::InPlace);
    out.Output().Write("x");
    try {
        out.Commit();
        FAIL() << "writing " << full << " succeeded";
    } catch (const FileException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file '" + full + "': No space left on device.");
    }
    EXPECT_TRUE(S_ISCHR(StatOf(full).st_mode));
}

// The folder cannot take a new name but the file can be written: the file is rewritten in
// place (same inode), and an abandoned run leaves it as it was. Run as "nobody" under root.
TEST(ReplaceFileWritesInPlace, AWritableFileInAReadOnlyFolder) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms(0755));
    const fs::path folder = dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string target = (folder / "out.pvx").string();
    WriteAll(target, "the previous, longer content");
    ::chmod(target.c_str(), 0646);
    if (::geteuid() == 0) ::chown(target.c_str(), kNobody, kNobody);
    const ino_t inode = StatOf(target).st_ino;
    ::chmod(folder.c_str(), 0555);

    const int abandoned = RunInChild(true, [&] {
        ReplaceFile out(target);
        out.Output().Write("half");
        return out.GetMethod() == ReplaceFile::Method::InPlace ? 0 : 4;
    });
    EXPECT_EQ(abandoned, 0);
    EXPECT_EQ(ReadAll(target), "the previous, longer content");

    const int committed = RunInChild(true, [&] {
        Replace(target, "new");
        return 0;
    });
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(StatOf(target).st_ino, inode);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0646u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"out.pvx"});

    // Neither the folder nor the file writable: refused at once, nothing changed.
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(RunInChild(true, [&] { Replace(target, "refused"); return 0; }), 1);
    EXPECT_EQ(ReadAll(target), "new");
    ::chmod(folder.c_str(), 0755);
}

// A full disk during an in-place rewrite: when the room cannot be had, the old content stays
// whole and the message is the plain one; when the rewrite fails after it began, the message
// says that the old file is gone and the file holds the start of the new content. A file size
// limit (RLIMIT_FSIZE, its signal ignored) stands for the full disk: it fails a write, or the
// reservation, beyond 4 KiB with "File too large".
TEST(ReplaceFileWritesInPlace, AFullDiskNeverLeavesACutFileUntold) {
    struct Case {
        const char* name;
        size_t oldSize;
        size_t newSize;
        bool mayOverwrite;  // the reservation needs no more room than the old file has
    };
    const Case cases[] = {
        {"new content longer than the old", 100, 64 * 1024, false},
        {"new content shorter than the old", 96 * 1024, 64 * 1024, true},
    };
    constexpr rlim_t kLimit = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::permissions(dir.Path(), fs::perms(0755));
        const fs::path folder = dir.Path() / "locked";
        fs::create_directory(folder);
        const std::string target = (folder / "out.pvx").string();
        std::string old(c.oldSize, '\0'), fresh(c.newSize, '\0');
        for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + i % 26);
        for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>('0' + i % 10);
        WriteAll(target, old);
        ::chmod(target.c_str(), 0646);
        if (::geteuid() == 0) ::chown(target.c_str(), kNobody, kNobody);
        ::chmod(folder.c_str(), 0555);

        int message[2];
        ASSERT_EQ(::pipe(message), 0);
        const int status = RunInChild(true, [&] {
            ::close(message[0]);
            ReplaceFile out(target);
            if (out.GetMethod() != ReplaceFile::Method::InPlace) return 4;
            out.Output().Write(fresh);
            out.Output().Flush();  // staged in full before the limit applies
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kLimit, kLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 6;
            try {
                out.Commit();
                return 5;
            } catch (const FileException& e) {
                const std::string text = e.what();
                return ::write(message[1], text.data(), text.size()) ==
                               static_cast<ssize_t>(text.size())
                           ? 0
                           : 7;
            }
        });
        ::close(message[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(message[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        ::close(message[0]);
        ::chmod(folder.c_str(), 0755);
        ASSERT_EQ(status, 0) << text;

        const std::string plain = "Cannot write file '" + target + "': File too large.";
        const std::string now = ReadAll(target);
        // Compared whole, shown by their sizes: the contents are tens of KiB.
        if (text == plain) {
            EXPECT_TRUE(now == old) << "the message says nothing, but the old file of "
                                    << old.size() << " bytes now has " << now.size();
        } else {
            EXPECT_TRUE(c.mayOverwrite) << "the room was there to refuse the rewrite: " << text;
            EXPECT_EQ(text, plain + " " + kOverwrittenIncomplete);
            EXPECT_TRUE(now == fresh.substr(0, kLimit))
                << "not the first " << kLimit << " bytes of the new content: " << now.size()
                << " bytes";
        }
        if (!c.mayOverwrite) {
            EXPECT_EQ(text, plain);
        }
        EXPECT_EQ(StatOf(target).st_mode & 07777, 0646u);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"out.pvx"});
    }
}

TEST(ReplaceFileFailure, LeavesTheTargetAsItWas) {
    TempDir dir;
    const std::string target = dir.File("out.pvx");
    WriteAll(target, "previous");
    // The rename fails (its temporary file has gone): reported, the target untouched.
    {
        ReplaceFile out(target);
        out.Output().Write("new");
        fs::remove(out.TemporaryPath());
        EXPECT_THROW(out.Commit(), FileException);
    }
    EXPECT_EQ(ReadAll(target), "previous");
    // A folder is no file to replace.
    fs::create_directory(dir.Path() / "folder");
    try {
        ReplaceFile out(dir.File("folder"));
        FAIL() << "a folder was accepted";
    } catch (const FileException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file '" + dir.File("folder") + "': Is a directory.");
    }
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "out.pvx"}));
}

TEST(ReplaceFileFailure, AKilledRunLeavesARecognisableTemporaryFile) {
    TempDir dir;
    const std::string target = dir.File("out.pvx");
    WriteAll(target, "previous");
    // The child dies without any destructor running, as a killed process does.
    EXPECT_EQ(RunInChild(false, [&] {
                  ReplaceFile out(target);
                  out.Output().Write("partial");
                  out.Output().Flush();
                  ::_exit(out.TemporaryPath().rfind(ReplaceTempPrefix(target), 0) == 0 ? 0 : 4);
                  return 5;
              }),
              0);
    EXPECT_EQ(ReadAll(target), "previous");
    const auto names = Names(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".out.pvx.parvox-tmp-", 0), 0u) << names[0];
    EXPECT_EQ(names[0].size(), std::string(".out.pvx.parvox-tmp-").size() + 6);
    EXPECT_EQ(ReplaceTempPrefix("a/b/c.bak"), "a/b/.c.bak.parvox-tmp-");
    EXPECT_EQ(ReplaceTempPrefix("c.bak"), ".c.bak.parvox-tmp-");
}

}  // namespace
}  // namespace parvox
