#include "platform/file.h"
#include "platform/replace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_THROW(File(dir.File("no/such/dir/x"), File::Mode::CreateWrite), FileException);
    EXPECT_THROW(File(dir.Path().string(), File::Mode::Read), FileException);
}

TEST(File, BufferedReadWriteSeekAndLength) {
    TempDir dir;
    const std::string path = dir.File("a.bin");
    {
        File f(path, File::Mode::CreateWrite);
        f.Write(std::string(16, '\0'));
        f.WriteU32(0x01020304);
        f.Write(std::string(100000, 'x'));
        EXPECT_EQ(f.Length(), 100020u);
        f.Seek(0);
        f.Write("HEAD");
        f.Seek(16);
        uint32_t v = 0;
        ASSERT_TRUE(f.ReadU32(v));
        EXPECT_EQ(v, 0x01020304u);
        EXPECT_EQ(f.Remaining(), 100000u);
        f.Close();
    }
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 100020u);
    EXPECT_EQ(bytes.substr(0, 4), "HEAD");
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x04\x03\x02\x01", 4));

    File r(path, File::Mode::Read);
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
        out.Output().Flush();
        EXPECT_EQ(ReadAll(target), "previous");
    }  // abandoned: the temporary file goes, the target stays
    EXPECT_EQ(ReadAll(target), "previous");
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
    EXPECT_THROW(ReplaceFile(dir.File("missing/dir/x.pvx")), FileException);
}

}  // namespace
}  // namespace parvox
