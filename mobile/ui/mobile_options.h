// ParvoxMobile's command line: the store file, the code page and the device it plays.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvox::mobile {

struct MobileOptions {
    std::string storePath;  // empty: the default location
    std::string codepage;   // empty: from the environment
    int screenWidth = 240;
    int screenHeight = 320;
    int dpi = 96;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; on failure none, with `error` set.
std::optional<MobileOptions> ParseMobileOptions(const std::vector<std::string>& args,
                                                std::string& error);

inline constexpr const char* kMobileUsage =
    "Usage: ParvoxMobile [--store PATH] [--codepage NAME] [--screen WxH] [--dpi N]\n\n"
    "The phone program over an emulated phone message store kept in a file.\n\n"
    "  --store PATH     the phone store file (default: $PARVOX_STORE, else phone.smsstore in\n"
    "                   $XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/, as for\n"
    "                   parvox phone); a missing file becomes an empty phone\n"
    "  --codepage NAME  the code page of transfer files and listings\n"
    "  --screen WxH     the screen in pixels (default 240x320); Ctrl+R turns it\n"
    "  --dpi N          the screen's logical DPI (default 96)\n"
    "  --version        print the program's version and exit\n";

}  // namespace parvox::mobile
