// The window's attachment commands below the window: one part saved under a chosen name (as an
// export replaces a file), a message's attachments saved into a folder, and the private copy a
// viewer gets.
#include "manager/database/mms_parts.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/attachment_saving.h"
#include "tests/manager/db_fixture.h"
#include "tests/support/mms_xml.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace parvox {
namespace {

namespace fs = std::filesystem;
using test::WriteAll;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class AttachmentSaving : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const std::string xml = test::BackupXml(
            test::MmsElement(1699990100000, 1, "+111", "Ann")
                .Data(0, "image/jpeg", "IMG_1.jpg", picture)
                .Data(1, "text/x-vcard", "../Ann.vcf", "BEGIN:VCARD")
                .Text(2, "two attachments")
                .Addr("+111", 137)
                .Str());
        const Outcome o = ImportAndroidXml(db(), WriteFile("in.xml", xml));
        ASSERT_FALSE(o.error) << o.text;
        const auto listed = ListMmsParts(db(), 1);
        ASSERT_TRUE(listed && listed->size() == 3u);
        parts = AttachmentsOf(*listed);
        ASSERT_EQ(parts.size(), 2u);
    }
    static std::vector<MmsPart> AttachmentsOf(const std::vector<MmsPart>& all) {
        std::vector<MmsPart> out;
        for (const MmsPart& p : all)
            if (IsMmsAttachment(p)) out.push_back(p);
        return out;
    }

    std::string picture = std::string(700 * 1024, 'p') + "end";  // three chunks
    std::vector<MmsPart> parts;
};

TEST_F(AttachmentSaving, SaveAsWritesTheBytesAndReplacesOnlyWhatItShould) {
    const std::string target = dir.File("chosen.jpg");
    WriteAll(target, "old content");
    ::chmod(target.c_str(), 0640);
    uint64_t lastDone = 0, lastTotal = 0;
    const Outcome saved = SaveAttachmentAs(db(), parts[0], target, [&](uint64_t d, uint64_t t) {
        lastDone = d;
        lastTotal = t;
    });
    EXPECT_EQ(saved, (Outcome{"Saved '" + target + "'.", false}));
    EXPECT_EQ(ReadAll(target), picture);
    EXPECT_EQ(ModeOf(target), 0640u);  // the user's file keeps its permissions
    EXPECT_EQ(lastDone, picture.size());
    EXPECT_EQ(lastTotal, picture.size());

    // The database's own file is refused and stays as it was.
    const std::string before = ReadAll(dir.File("db.smsdb"));
    const Outcome refused = SaveAttachmentAs(db(), parts[0], dir.File("db.smsdb"));
    EXPECT_TRUE(refused.error);
    EXPECT_NE(refused.text.find("db.smsdb"), std::string::npos) << refused.text;
    EXPECT_EQ(ReadAll(dir.File("db.smsdb")), before);

    // A part the database cannot read leaves the chosen file as it was.
    WriteAll(target, "kept");
    Raw("DROP TABLE pvx_mms_chunk");
    const Outcome failed = SaveAttachmentAs(db(), parts[0], target);
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(failed.text.rfind("Error occurred, ", 0), 0u) << failed.text;
    EXPECT_EQ(ReadAll(target), "kept");
}

TEST_F(AttachmentSaving, SaveAllMakesNewSafeNamesAndSaysHowFarItGot) {
    const std::string folder = dir.File("out");
    fs::create_directory(folder);
    const SavedAttachments first = SaveAttachmentsIn(db(), parts, folder);
    EXPECT_EQ(first.outcome, (Outcome{"2 attachments saved in '" + folder + "'.", false}));
    EXPECT_EQ(first.names, (std::vector<std::string>{"IMG_1.jpg", "_._Ann.vcf"}));
    // Again: nothing is overwritten.
    const SavedAttachments second = SaveAttachmentsIn(db(), parts, folder);
    EXPECT_EQ(second.names, (std::vector<std::string>{"IMG_1 (2).jpg", "_._Ann (2).vcf"}));
    EXPECT_EQ(ReadAll(folder + "/IMG_1 (2).jpg"), picture);
    EXPECT_EQ(ReadAll(folder + "/_._Ann.vcf"), "BEGIN:VCARD");
    EXPECT_EQ(SavedAllText(1, "/x"), "1 attachment saved in '/x'.");

    // A folder that is a file: the first part fails, nothing was saved before it.
    const SavedAttachments none = SaveAttachmentsIn(db(), parts, dir.File("in.xml"));
    EXPECT_TRUE(none.outcome.error);
    EXPECT_EQ(none.outcome.text,
              "Cannot save into folder '" + dir.File("in.xml") + "': Not a directory.");
    EXPECT_TRUE(none.names.empty());

    // The second part fails after the first was saved (every name it may take is taken):
    // the text says so, and the first file stays.
    const std::string full = dir.File("full");
    fs::create_directory(full);
    for (int n = 1; n <= 1000; ++n) WriteAll(full + "/" + NumberedFileName("_._Ann.vcf", n), "");
    const SavedAttachments half = SaveAttachmentsIn(db(), parts, full);
    EXPECT_TRUE(half.outcome.error);
    EXPECT_EQ(half.outcome.text, "Cannot create file '" + full +
                                     "/_._Ann.vcf': File exists. 1 attachment was saved before.");
    EXPECT_EQ(half.names, std::vector<std::string>{"IMG_1.jpg"});
    EXPECT_EQ(ReadAll(full + "/IMG_1.jpg"), picture);
}

TEST_F(AttachmentSaving, APrivateCopyIsForTheUserAlone) {
    const std::string folder = dir.File("private");
    fs::create_directory(folder);
    const mode_t old = ::umask(0);  // even where the user lets everyone read new files
    const SavedAttachment copy = CopyAttachmentPrivately(db(), parts[0], folder);
    ::umask(old);
    ASSERT_FALSE(copy.outcome.error) << copy.outcome.text;
    EXPECT_EQ(copy.name, "IMG_1.jpg");
    EXPECT_EQ(ModeOf(folder + "/IMG_1.jpg"), 0600u);
    EXPECT_EQ(ReadAll(folder + "/IMG_1.jpg"), picture);
}

}  // namespace
}  // namespace parvox
