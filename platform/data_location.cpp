/*
 * Turns the process environment into the path of a data file and words the message for one that
 * cannot be opened. DefaultDataFilePath runs the whole chain: it gathers the inputs, lets
 * ChooseDataFilePath pick a path from them without touching the disk, and then creates the
 * folders. Nothing is cached, so the environment is read again on each call.
 */
#include "platform/data_location.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvox {
namespace {

// A variable that is unset and one set to nothing both come back empty, so callers need only one
// test. A null name gives empty too.
std::string Environment(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}

// The home folder of the account running the program, for a process started without HOME.
std::string AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit. The strings of the entry lie in this
    // buffer, so pw_dir has to be copied out before returning.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry is no error to getpwuid_r: it returns 0 and leaves found null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

// Makes each missing folder of `folder` with mode 0700; a failure shows later, when the file
// in it cannot be opened, with the path and the reason.
void MakePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    // For /home/u/.local this tries /home, /home/u and /home/u/.local in turn; mkdir leaves a
    // folder that exists as it is, mode included.
    for (const auto& part : folder) {
        partial /= part;
        if (partial == partial.root_path()) continue;
        ::mkdir(partial.c_str(), 0700);
    }
}

}  // namespace

std::string ChooseDataFilePath(const LocationInputs& in, const std::string& fileName) {
    if (!in.overridePath.empty()) return in.overridePath;
    std::filesystem::path base;
    if (!in.xdgDataHome.empty() && std::filesystem::path(in.xdgDataHome).is_absolute())
        base = in.xdgDataHome;
    else if (!in.home.empty())
        base = std::filesystem::path(in.home) / ".local" / "share";
    else
        return fileName;  // nowhere better: the current folder
    return (base / kDataFolderName / fileName).string();
}

LocationInputs CurrentLocationInputs(const char* overrideVariable) {
    LocationInputs in;
    in.overridePath = Environment(overrideVariable);
    in.xdgDataHome = Environment("XDG_DATA_HOME");
    in.home = Environment("HOME");
    if (in.home.empty()) in.home = AccountHome();
    return in;
}

std::string DefaultDataFilePath(const std::string& fileName, const char* overrideVariable) {
    const LocationInputs in = CurrentLocationInputs(overrideVariable);
    const std::string path = ChooseDataFilePath(in, fileName);
    if (in.overridePath.empty()) {
        const auto folder = std::filesystem::path(path).parent_path();
        // A bare file name, chosen when no home is known, has an empty parent and needs no folder.
        if (!folder.empty()) MakePrivateFolders(folder);
    }
    return path;
}

std::string DataFileFailureText(std::string_view failed, std::string_view path,
                                std::string_view reason) {
    // Only one full stop is taken off, as the closing one is added again after the reason.
    if (!failed.empty() && failed.back() == '.') failed.remove_suffix(1);
    std::string text(failed);
    text += " '";
    text += path;
    text += "': ";
    text += reason;
    text += ".";
    return text;
}

std::string DataFileFailureReason(int systemError, std::string_view fallback) {
    return systemError != 0 ? std::string(std::strerror(systemError)) : std::string(fallback);
}

}  // namespace parvox
