// `parvox phone [--store PATH] COMMAND ...`: the phone program's engines over an emulated phone
// message store kept in a file. Internal to the phone commands.
#pragma once

#include "cli/cli.h"
#include "cli/options.h"
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/store_location.h"

#include <memory>
#include <string>
#include <vector>

namespace parvox::cli::phone {

inline constexpr const char* kStoreFileName = kPhoneStoreFileName;

// Beside the program when that folder is writable, else $XDG_DATA_HOME/parvox/ (by default
// ~/.local/share/parvox/); the folder is created when needed.
std::string DefaultStorePath();

int RunSeed(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args);
int RunList(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args);
int RunDumpPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args);
int RunBackupPhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args);
int RunRestorePhone(Context& ctx, mapi::EmulatedPhone& phone, const ParsedArgs& args);

// Prints "SMS Account Initialization Failed." with why the store did not open (AccountFailedText)
// and returns kExitFailure.
int AccountFailed(Context& ctx, const CSmsStore& store);

}  // namespace parvox::cli::phone
