// The PC program's command line: `ParvoxManager [--codepage NAME] [--db PATH]`, as `parvox`
// takes them (also --name=value), and the help addresses, which are settings.
#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace parvox::ui {

struct ManagerOptions {
    std::string dbPath;    // empty: the default location
    std::string codepage;  // empty: the environment's
    bool help = false;
    std::string error;     // a usage error; the program prints it and ends with status 2
};

// Pure: arguments without the program name.
ManagerOptions ParseManagerOptions(const std::vector<std::string>& args);
inline constexpr const char* kManagerUsage =
    "Usage: ParvoxManager [--codepage NAME] [--db PATH]\n";

struct HelpAddresses {
    QUrl usageGuide;   // How To Use
    QUrl support;      // FAQ
    QUrl homePage;     // the About box's link
    QString homeText;  // the address text the About box shows
};

// The settings' values (keys Help/UsageGuide, Help/Support, Help/HomePage, Help/HomeText of
// the program's settings); missing keys give the user guide pages installed with the program.
HelpAddresses LoadHelpAddresses();

// The folder of the installed guide pages: "help" beside the program, else the shared data
// folder of the installation.
QString HelpFolder();

}  // namespace parvox::ui
