// Where the programs keep their data files (the PC database, the emulated phone store): beside
// the program when that folder is writable, else in the user's data folder ($XDG_DATA_HOME/parvox/,
// by default ~/.local/share/parvox/), else the current folder.
#pragma once

#include <string>

namespace parvox {

struct LocationInputs {
    std::string programDir;       // folder of the program file; empty when unknown
    bool programDirWritable = false;
    std::string xdgDataHome;      // $XDG_DATA_HOME, empty when unset
    std::string home;             // $HOME, empty when unset
};

// The path of the data file `fileName` the rules give for these inputs (pure).
std::string ChooseDataFilePath(const LocationInputs& in, const std::string& fileName);

// The folder of the running program (from /proc/self/exe); empty when unknown.
std::string ProgramDirectory();

// The inputs of this process (program folder, its writability, the environment).
LocationInputs CurrentLocationInputs();

// The default path of `fileName` for this process; creates the fallback folder when it is chosen.
std::string DefaultDataFilePath(const std::string& fileName);

}  // namespace parvox
