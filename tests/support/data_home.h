// Points the user's data folder at a temporary folder for one test: HOME and XDG_DATA_HOME are
// set to folders inside it and PARVOX_DB / PARVOX_STORE are unset, so a program that takes its
// default location never reaches the real home. The variables are put back afterwards.
#pragma once

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace parvox::test {

class ScopedDataHome {
public:
    ScopedDataHome() {
        std::filesystem::create_directories(dir_.Path() / "home");
        Set("HOME", dir_.File("home"));
        Set("XDG_DATA_HOME", dir_.File("data"));
        Set("PARVOX_DB", std::nullopt);
        Set("PARVOX_STORE", std::nullopt);
    }
    ~ScopedDataHome() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    // Sets (or, with nothing, unsets) a variable for the rest of the test.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

    const TempDir& Dir() const { return dir_; }
    // The data folder as XDG_DATA_HOME names it: DataFile("parvox/db.smsdb").
    std::string DataFile(const std::string& relative) const { return dir_.File("data/" + relative); }
    std::string HomeFile(const std::string& relative) const { return dir_.File("home/" + relative); }

private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace parvox::test
