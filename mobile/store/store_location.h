// Where the emulated phone keeps its message store file: the file PARVOX_STORE names, else the
// user's data folder, as for the PC database. --store overrides both.
#pragma once

#include <string>

namespace parvox {

inline constexpr const char* kPhoneStoreFileName = "phone.smsstore";
inline constexpr const char* kPhoneStoreVariable = "PARVOX_STORE";

// The default phone store path for this process; creates the data folder when it is chosen.
std::string DefaultPhoneStorePath();

}  // namespace parvox
