// The phone engines at scale: for phones of 10,000 and 100,000 seeded messages, times the backup
// to a transfer file, the restore of that file into an empty phone, and the same restore again
// into the phone that now holds every message (all duplicates). Prints the times, the ratio of
// the duplicate restore to the first one, and the peak memory after each size. Then a phone of
// many subfolders: 10,000, 20,000 and 40,000 messages each in a subfolder of its own, restored,
// walked and backed up; the time per folder must stay flat.
//
//   parvox_phone_bench [--sizes 10000,100000] [--subfolders 10000,20000,40000] [--dir FOLDER]
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/backup_task.h"
#include "mobile/store/phone_seed.h"
#include "mobile/store/restore_task.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/folder_walk.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "transfer/writer.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace parvox;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Check(const TaskOutcome& outcome, const char* what) {
    if (!outcome.Succeeded()) {
        std::fprintf(stderr, "%s: %s\n", what, outcome.text.c_str());
        std::exit(1);
    }
}

void RunSize(uint32_t count, const std::filesystem::path& dir) {
    const std::string tag = std::to_string(count);
    const std::string source = (dir / ("source-" + tag + ".smsstore")).string();
    const std::string target = (dir / ("target-" + tag + ".smsstore")).string();
    const std::string bak = (dir / ("backup-" + tag + ".bak")).string();
    // Phones of an earlier run in the same folder would hold messages already.
    for (const std::string& path : {source, target, bak}) {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }

    auto phone = mapi::EmulatedPhone::OpenFile(source);
    const double seed = Seconds([&] {
        CSmsStore store(*phone, u"SMS");
        if (!store.IsOpen() || !SeedPhone(store, count, 42)) {
            std::fprintf(stderr, "seeding failed\n");
            std::exit(1);
        }
    });
    const double backup = Seconds([&] {
        CBackupTask task(*phone, CBackupTask::kTransferFile, bak, {1, 1, 1, 1, 1});
        Check(RunBackup(task), "backup");
    });
    auto empty = mapi::EmulatedPhone::OpenFile(target);
    const double restore = Seconds([&] {
        CRestoreTask task(*empty, bak);
        Check(RunRestore(task), "restore");
    });
    const double again = Seconds([&] {
        CRestoreTask task(*empty, bak);
        Check(RunRestore(task), "restore again");
    });
    const double bytes = static_cast<double>(std::filesystem::file_size(bak));
    std::printf("%9u  seed %7.2f s | backup %6.2f s (%5.1f us/msg, %.1f MB) | restore %6.2f s "
                "(%5.1f us/msg) | restore again %6.2f s = %.2fx | peak %.1f MiB\n",
                count, seed, backup, backup * 1e6 / count, bytes / 1e6, restore,
                restore * 1e6 / count, again, again / restore, PeakMiB());
    std::fflush(stdout);
}

// A transfer file of n messages, each in a subfolder of its own below the Inbox.
void MakeSubfolderFile(const std::string& path, uint32_t n) {
    File file(path, File::Mode::CreateWrite);
    WriteTransferPlaceholder(file);
    file.WriteU32(n);
    for (uint32_t i = 0; i < n; ++i) {
        TransferRecordFields f;
        f.msgClass = "IPM.SMStext";
        f.folder = "Inbox\\Folder " + std::to_string(i);
        f.dtime = FileTime::FromTicks(129000000000000000ULL + i * 10000000ULL);
        f.sender = "\"Ann\" <+4917012345>";
        f.text = "message " + std::to_string(i);
        f.size = static_cast<uint32_t>(f.text.size());
        WriteMobileTransferRecord(file, std::move(f));
    }
    FinishTransferFile(file);
    file.Close();
}

void RunSubfolders(uint32_t count, const std::filesystem::path& dir) {
    const std::string tag = std::to_string(count);
    const std::string target = (dir / ("folders-" + tag + ".smsstore")).string();
    const std::string file = (dir / ("folders-" + tag + ".bak")).string();
    const std::string out = (dir / ("folders-" + tag + "-out.bak")).string();
    for (const std::string& path : {target, file, out})
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    MakeSubfolderFile(file, count);
    auto phone = mapi::EmulatedPhone::OpenFile(target);
    const double restore = Seconds([&] {
        CRestoreTask task(*phone, file);
        Check(RunRestore(task), "restore");
    });
    size_t folders = 0;
    const double walk = Seconds([&] {
        CSmsStore store(*phone, u"SMS");
        ForEachFolder(store, [&](CSmsFolder&) { return ++folders > 0; });
    });
    const double backup = Seconds([&] {
        CBackupTask task(*phone, CBackupTask::kTransferFile, out, {1, 1, 1, 1, 1});
        Check(RunBackup(task), "backup");
    });
    std::printf("%9u subfolders | restore %6.2f s (%6.1f us/folder) | walk of %zu folders %6.3f s "
                "(%5.1f us/folder) | backup %6.2f s (%6.1f us/folder)\n",
                count, restore, restore * 1e6 / count, folders, walk, walk * 1e6 / count, backup,
                backup * 1e6 / count);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> sizes{10000, 100000};
    std::vector<uint32_t> subfolders{10000, 20000, 40000};
    std::filesystem::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--sizes" || option == "--subfolders") {
            std::vector<uint32_t>& target = option == "--sizes" ? sizes : subfolders;
            target.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');)
                if (!item.empty() && item != "0") target.push_back(static_cast<uint32_t>(std::stoul(item)));
        } else if (option == "--dir") {
            dir = argv[i + 1];
        }
    }
    bool ownDir = false;
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "parvox-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        dir = pattern;
        ownDir = true;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    SetCodePage("UTF-8");
    std::printf("phone engines, store files in %s\n", dir.c_str());
    for (uint32_t n : sizes) RunSize(n, dir);
    if (!subfolders.empty()) std::printf("many subfolders\n");
    for (uint32_t n : subfolders) RunSubfolders(n, dir);
    if (ownDir) std::filesystem::remove_all(dir);
    return 0;
}
