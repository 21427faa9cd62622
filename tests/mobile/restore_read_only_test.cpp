// A restore into a phone store that can only be read says so, instead of blaming a record.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/restore_task.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_bytes.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace parvox::test {
namespace {

namespace fs = std::filesystem;
using mapi::EmulatedPhone;

// As Unix seconds this is 2009-05-01 08:30:00 UTC.
constexpr int64_t kMay2009 = 1241166600;

// In the first case the run's first write is the message itself, in the second the subfolder it
// goes into. Both must end with the same text, without a record number.
TEST(RestoreReadOnly, SaysTheStoreIsReadOnlyWhateverTheFirstWrite) {
    struct Case {
        const char* name;
        const char* folder;  // a new message, into a folder that is there or one to create
    };
    for (const Case c : {Case{"new message", "Inbox"}, Case{"new subfolder", "Inbox\\Later"}}) {
        TempDir dir;
        fs::create_directory(dir.Path() / "ro");
        const std::string store = dir.File("ro/phone.smsstore");
        // The store has to be created and closed while its directory can still be written.
        EmulatedPhone::OpenFile(store).reset();  // a new, empty phone
        TransferBytes b;
        b.Record("IPM.SMStext", c.folder, LowWordOf(kMay2009), HighWordOf(kMay2009),
                 LowWordOf(kMay2009), HighWordOf(kMay2009), 1, 3, "\"Me\" <+900> 1",
                 "\"Ann\" <+1>", "hi\n");
        const std::string file = dir.File("in.bak");
        WriteAll(file, b.File(1));
        ::chmod(file.c_str(), 0644);
        ::chmod(store.c_str(), 0444);
        ::chmod((dir.Path() / "ro").c_str(), 0555);
        ::chmod(dir.Path().c_str(), 0755);

        // Permission bits do not hold back root, hence the unprivileged run; the modes set above
        // let that user read both files but write neither the store nor its directory. The block
        // answers with a bool and prints the text it got. Afterwards the directory gets its write
        // bit back, without which its owner could not delete the store in it.
        const bool passed = AsUnprivileged([&] {
            auto phone = EmulatedPhone::OpenFile(store);
            // Without this check a store that could be written, or not opened at all, would test
            // something else.
            if (!phone->IsUsable() || !phone->IsReadOnly()) return false;
            CRestoreTask restore(*phone, file);
            const TaskOutcome outcome = RunRestore(restore);
            const bool ok =
                outcome.kind == TaskOutcome::Kind::Error &&
                outcome.text == "The phone store is read-only: no message can be restored into it.";
            if (!ok) std::fprintf(stderr, "restore said: %s\n", outcome.text.c_str());
            return ok;
        });
        ::chmod((dir.Path() / "ro").c_str(), 0755);
        EXPECT_TRUE(passed) << c.name;
    }
}

}  // namespace
}  // namespace parvox::test
