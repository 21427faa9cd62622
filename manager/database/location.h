// Where db.smsdb lives: beside the program when that folder is writable, else in the user's data
// folder ($XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/). --db overrides both.
#pragma once

#include "platform/data_location.h"

#include <string>

namespace parvox {

inline constexpr const char* kDatabaseFileName = "db.smsdb";

// The database path the rules give for these inputs (pure).
std::string ChooseDatabasePath(const LocationInputs& in);

// The default database path for this process; creates the fallback folder when it is chosen.
std::string DefaultDatabasePath();

}  // namespace parvox
