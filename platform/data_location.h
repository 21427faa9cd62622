// Where the programs keep their data files (the PC database, the emulated phone store): one
// folder for all three programs, the user's data folder ($XDG_DATA_HOME/parvox/, by default
// ~/.local/share/parvox/), made on first use. An environment variable per file (PARVOX_DB,
// PARVOX_STORE) names another file; a command-line option (--db, --store) overrides both.
#pragma once

#include <string>
#include <string_view>

namespace parvox {

inline constexpr const char* kDataFolderName = "parvox";

struct LocationInputs {
    std::string overridePath;  // the file's environment variable, empty when unset
    std::string xdgDataHome;   // $XDG_DATA_HOME, empty when unset
    std::string home;          // the user's home folder, empty when unknown
};

// The path of the data file `fileName` the rules give for these inputs (pure): the override
// as given, else in XDG_DATA_HOME's "parvox" folder when that is absolute (a relative one is
// invalid and ignored), else in ~/.local/share/parvox/, else (no home at all) the current folder.
std::string ChooseDataFilePath(const LocationInputs& in, const std::string& fileName);

// The inputs of this process: the environment variable `overrideVariable`, XDG_DATA_HOME, and
// HOME, else the home folder of the user's account.
LocationInputs CurrentLocationInputs(const char* overrideVariable);

// The default path of `fileName` for this process. The data folder is created (private to the
// user, as the XDG rules ask) when it is chosen and missing; a file named by the environment
// variable is taken as it is, as a command-line path would be.
std::string DefaultDataFilePath(const std::string& fileName, const char* overrideVariable);

// What every program says when a data file cannot be opened where its path points (a folder
// that is a file, a dangling link, a folder it may not enter): its own sentence for the failure
// with the path and the reason put before the full stop, e.g. "Failed to open database file."
// gives "Failed to open database file 'PATH': REASON." (pure).
std::string DataFileFailureText(std::string_view failed, std::string_view path,
                                std::string_view reason);
// The reason: the system's text for `systemError` when a system error lies behind the failure
// (errno, or SQLite's sqlite3_system_errno), else `fallback`, the library's own text.
std::string DataFileFailureReason(int systemError, std::string_view fallback);

}  // namespace parvox
