// Where db.smsdb lives: the file PARVOX_DB names, else the user's data folder
// ($XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/), the same for every program.
// --db overrides both.
#pragma once

#include "platform/data_location.h"

#include <string>

namespace parvox {

inline constexpr const char* kDatabaseFileName = "db.smsdb";
inline constexpr const char* kDatabaseVariable = "PARVOX_DB";

// The database path the rules give for these inputs (pure).
std::string ChooseDatabasePath(const LocationInputs& in);

// The default database path for this process; creates the data folder when it is chosen.
std::string DefaultDatabasePath();

}  // namespace parvox
