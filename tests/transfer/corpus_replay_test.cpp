// Replays the fuzzer's committed corpus through the readers. Each file's name ends in the number
// of records the PC reader must read completely from it ("truncated-1.pvx": one).
#include "fuzz/reader_harness.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace parvox {
namespace {

TEST(FuzzCorpus, ReplaysWithExpectedRecordCounts) {
    const std::regex name(R"(.*-(\d+)\.pvx)");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PARVOX_FUZZ_CORPUS)) {
        const std::string file = entry.path().filename().string();
        const std::string bytes = test::ReadAll(entry.path().string());
        const int read = fuzz::ReadTransferInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 bytes.size());
        std::smatch m;
        if (std::regex_match(file, m, name)) {
            EXPECT_EQ(read, std::stoi(m[1])) << file;
            ++files;
        }
    }
    EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace parvox
