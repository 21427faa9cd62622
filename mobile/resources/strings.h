// The phone program's string table and its literal texts.
#pragma once

#include <string>

namespace parvox::mobile {

// The text of a string id (UTF-8); empty for an unknown id.
std::string LoadResourceString(int id);

// The product's web address shown on the main form and in the progress dialog (string 140):
// PARVOX_PRODUCT_ADDRESS when set, else the built-in address.
std::string ProductAddress();
inline constexpr const char* kDefaultProductAddress = "www.parvox.example.org";

inline constexpr const char* kTextConfirmRestore = "Are you sure to restore sms from file:";
inline constexpr const char* kBackupFilter = "Parvox File(*.bak)|*.bak|Text File(*.txt)|*.txt|";
// Restore takes the phone's backups first, then the PC's exports (the same format under the
// PC's extension) and every file.
inline constexpr const char* kRestoreFilter =
    "Parvox File(*.bak)|*.bak|PC Export(*.pvx)|*.pvx|All Files(*)|*|";
inline constexpr const char* kDefaultExtension = "bak";

// The About dialog's texts.
inline constexpr const char* kAboutCaption = "About Quendra";
inline constexpr const char* kAboutNameLines = "ParvoxMobile\nVersion 2.0";
inline constexpr const char* kAboutNotice = "Copyright (C) 2010 Tessaly. All rights reserved.";

}  // namespace parvox::mobile
