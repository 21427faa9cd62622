#include "cli/cmd_phone.h"

#include "cli/commands.h"
#include "mobile/store/task_outcome.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace parvox::cli {

namespace phone {

std::string DefaultStorePath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && ::access(exe.parent_path().c_str(), W_OK) == 0)
        return (exe.parent_path() / kStoreFileName).string();
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        return kStoreFileName;
    fs::create_directories(base / "parvox", ec);
    return (base / "parvox" / kStoreFileName).string();
}

int AccountFailed(Context& ctx) {
    ctx.err << kTextAccountFailed << "\n";
    return kExitFailure;
}

}  // namespace phone

namespace {

struct PhoneCommand {
    const char* name;
    int (*run)(Context&, mapi::EmulatedPhone&, const std::vector<std::string>&);
};

const PhoneCommand kPhoneCommands[] = {
    {"seed", phone::RunSeed},       {"backup", phone::RunBackupPhone},
    {"restore", phone::RunRestorePhone}, {"list", phone::RunList},
    {"dump", phone::RunDumpPhone},
};

void PrintPhoneHelp(std::ostream& out) {
    out << "Usage: parvox phone [--store PATH] COMMAND [ARGS...]\n\n"
           "Works on an emulated phone message store kept in a file; a missing file becomes\n"
           "an empty phone with the five standard folders.\n\n"
           "  --store PATH                 the phone store file (default: phone.smsstore beside\n"
           "                               the program, else in ~/.local/share/parvox/)\n\n"
           "Commands:\n"
           "  seed [--messages N] [--seed S]  add N realistic messages (default 200)\n"
           "  backup FILE                     back up every folder; a text listing for *.txt\n"
           "  restore FILE                    restore a transfer file\n"
           "  list                            each folder's path and message count\n"
           "  dump                            every message as one JSON object per line\n";
}

}  // namespace

int RunPhone(Context& ctx, const std::vector<std::string>& args) {
    std::string storePath;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            PrintPhoneHelp(ctx.out);
            return kExitOk;
        }
        if (a == "--store") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError(ctx, "--store needs a PATH");
            storePath = args[++i];
        } else if (a.rfind("--store=", 0) == 0) {
            storePath = a.substr(8);
            if (storePath.empty()) return UsageError(ctx, "--store needs a PATH");
        } else {
            break;
        }
    }
    if (i >= args.size()) return UsageError(ctx, "phone needs a COMMAND");
    const std::string& name = args[i];
    for (const PhoneCommand& c : kPhoneCommands) {
        if (name != c.name) continue;
        if (storePath.empty()) storePath = phone::DefaultStorePath();
        std::unique_ptr<mapi::EmulatedPhone> device = mapi::EmulatedPhone::OpenFile(storePath);
        const std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
        return c.run(ctx, *device, rest);
    }
    return UsageError(ctx, "unknown phone command '" + name + "'");
}

}  // namespace parvox::cli
