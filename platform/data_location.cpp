#include "platform/data_location.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace parvox {

std::string ChooseDataFilePath(const LocationInputs& in, const std::string& fileName) {
    if (!in.programDir.empty() && in.programDirWritable)
        return (std::filesystem::path(in.programDir) / fileName).string();
    std::filesystem::path base;
    if (!in.xdgDataHome.empty() && std::filesystem::path(in.xdgDataHome).is_absolute())
        base = in.xdgDataHome;
    else if (!in.home.empty())
        base = std::filesystem::path(in.home) / ".local" / "share";
    else
        return fileName;  // nowhere better: the current folder
    return (base / "parvox" / fileName).string();
}

std::string ProgramDirectory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

LocationInputs CurrentLocationInputs() {
    LocationInputs in;
    in.programDir = ProgramDirectory();
    in.programDirWritable = !in.programDir.empty() && ::access(in.programDir.c_str(), W_OK) == 0;
    if (const char* x = std::getenv("XDG_DATA_HOME")) in.xdgDataHome = x;
    if (const char* h = std::getenv("HOME")) in.home = h;
    return in;
}

std::string DefaultDataFilePath(const std::string& fileName) {
    const std::string path = ChooseDataFilePath(CurrentLocationInputs(), fileName);
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    return path;
}

}  // namespace parvox
