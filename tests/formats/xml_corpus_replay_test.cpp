// Replays the Android XML fuzzer's committed corpus through the reader. Each file's name ends in
// the number of sms elements the reader hands over from it ("valid-2.xml": two), or in
// "refused" for a file the reader refuses.
#include "fuzz/xml_reader_harness.h"
#include "platform/codepage.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace parvox {
namespace {

TEST(XmlFuzzCorpus, ReplaysWithExpectedCounts) {
    SetCodePage("windows-1252");  // as the fuzzer runs it
    const std::regex name(R"(.*-(\d+|refused)\.xml)");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PARVOX_XML_FUZZ_CORPUS)) {
        const std::string file = entry.path().filename().string();
        const std::string bytes = test::ReadAll(entry.path().string());
        const int handed = fuzz::ReadAndroidXmlInput(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::smatch m;
        if (std::regex_match(file, m, name)) {
            EXPECT_EQ(handed, m[1] == "refused" ? -1 : std::stoi(m[1])) << file;
            ++files;
        }
    }
    EXPECT_GE(files, 10);
}

}  // namespace
}  // namespace parvox
