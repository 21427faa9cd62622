/*
 * Pins down how an extension is cut from a path and compared: FileExtension looks only at the last
 * path part and keeps the dot, while HasExtension compares the whole extension, by exact case
 * unless told otherwise.
 */
#include "platform/file_name.h"

#include <gtest/gtest.h>

namespace parvox {
namespace {

TEST(FileName, TheExtensionIsTheLastPartsLastDot) {
    // "old.data/backup" has none because its dot belongs to the folder, and "a.txt/" none because
    // the part after the slash is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"a.txt", ".txt"},       {"/x/y.z/backup.txt", ".txt"}, {"a.txt.bak", ".bak"},
        {"old.data/backup", ""}, {"plain", ""},                 {".txt", ".txt"},
        {"dir/.xml", ".xml"},    {"a.", "."},                   {"a.txt/", ""},
        {"", ""}};
    for (const auto& [path, extension] : cases) EXPECT_EQ(FileExtension(path), extension) << path;
}

TEST(FileName, LetterCaseCountsUnlessIgnored) {
    EXPECT_TRUE(HasExtension("a.txt", ".txt"));
    EXPECT_FALSE(HasExtension("a.TXT", ".txt"));
    EXPECT_TRUE(HasExtension("a.XmL", ".xml", LetterCase::Ignored));
    EXPECT_FALSE(HasExtension("a.xmlx", ".xml", LetterCase::Ignored));
    EXPECT_FALSE(HasExtension("a.xm", ".xml", LetterCase::Ignored));
    EXPECT_FALSE(HasExtension("xml", ".xml", LetterCase::Ignored));
}

}  // namespace
}  // namespace parvox
