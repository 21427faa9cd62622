// parvox phone list and dump on a store whose folders loop: they stop with the reason.
#include "tests/mobile/damaged_store_fixture.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace parvox::test {
namespace {

TEST(PhoneCliDamaged, ListAndDumpOfALoopedStoreStopWithTheReason) {
    TempDir dir;
    const std::string path = dir.File("looped.smsstore");
    MakeLoopedStore(path);
    for (const char* command : {"list", "dump"}) {
        const CliResult r =
            RunCli({"--codepage", "UTF-8", "phone", "--store", path, command});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err,
                  "The phone's folders form a loop: 'Inbox\\Family' holds one of its own parent "
                  "folders.\n")
            << command;
        EXPECT_LT(r.out.size(), 100000u) << command;  // stopped, not printed forever
    }
}

}  // namespace
}  // namespace parvox::test
