// Where the emulated phone keeps its message store file: the same rules as the PC database
// (beside the program when writable, else the user's data folder). --store overrides it.
#pragma once

#include <string>

namespace parvox {

inline constexpr const char* kPhoneStoreFileName = "phone.smsstore";

// The default phone store path for this process; creates the fallback folder when it is chosen.
std::string DefaultPhoneStorePath();

}  // namespace parvox
