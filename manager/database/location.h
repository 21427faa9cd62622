// Where db.smsdb lives: beside the program when that folder is writable, else in the user's data
// folder ($XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/). --db overrides both.
#pragma once

#include <string>

namespace parvox {

inline constexpr const char* kDatabaseFileName = "db.smsdb";

struct LocationInputs {
    std::string programDir;       // folder of the program file; empty when unknown
    bool programDirWritable = false;
    std::string xdgDataHome;      // $XDG_DATA_HOME, empty when unset
    std::string home;             // $HOME, empty when unset
};

// The database path the rules give for these inputs (pure).
std::string ChooseDatabasePath(const LocationInputs& in);

// The folder of the running program (from /proc/self/exe); empty when unknown.
std::string ProgramDirectory();

// The default database path for this process; creates the fallback folder when it is chosen.
std::string DefaultDatabasePath();

}  // namespace parvox
