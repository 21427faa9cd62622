// Where the window keeps its settings: $XDG_CONFIG_HOME/parvox/ParvoxManager.conf, by default
// ~/.config/parvox/, as Linux programs do. An earlier version kept the file in
// ~/.config/Local AppWizard-Generated Applications/; it is taken over once, on the first start
// that finds no file in the new place. GUI thread, before the first settings are read.
#pragma once

#include "platform/data_location.h"

#include <QString>

namespace parvox::ui {

inline constexpr const char* kSettingsOrganization = kDataFolderName;
inline constexpr const char* kOlderSettingsOrganization = "Local AppWizard-Generated Applications";

enum class SettingsTakeOver {
    Nothing,  // the new file is there already, or there is no older one
    Moved,    // the older file is the new one now
    Copied,   // the older file could not be moved; a copy is the new one
    Failed,   // neither: the program starts with its defaults, the older file stays
};

// Takes the settings file `older` over as `now` when `now` does not exist: moved (its folder is
// removed when that leaves it empty), else copied.
SettingsTakeOver TakeOverSettingsFile(const QString& older, const QString& now);

// Names the program's organization for its settings and takes the older file over, for the
// application named appName. Both places are the ones QSettings uses for the user.
SettingsTakeOver UseSettingsPlace(const QString& appName);

}  // namespace parvox::ui
