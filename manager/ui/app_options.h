// The PC program's command line: `ParvoxManager [--codepage NAME] [--db PATH] [--] [FILE]`, the
// options as `parvox` takes them (also --name=value, and "--" ending them), and the help
// addresses, which are settings.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace parvox::ui {

struct ManagerOptions {
    std::string dbPath;    // empty: the default location
    std::string codepage;  // empty: the environment's
    std::string importPath;  // a file to import once the window shows (a file manager's "open")
    bool help = false;
    bool version = false;
    std::string error;     // a usage error; the program prints it and ends with status 2
};

// Whether a path names something in the file system (the default of ParseManagerOptions).
bool PathExists(const std::string& path);

// Arguments without the program name. Everything after "--" is a FILE, whatever it starts
// with; before it, an argument that starts with "-" is an option, or a FILE when it is no
// option of ours and `exists` says there is such a file ("-notes.pvx"), else an error. Pure but
// for `exists`.
ManagerOptions ParseManagerOptions(const std::vector<std::string>& args,
                                   const std::function<bool(const std::string&)>& exists =
                                       PathExists);
inline constexpr const char* kManagerUsage =
    "Usage: ParvoxManager [--codepage NAME] [--db PATH] [--] [FILE]\n\n"
    "The PC program's window over the message database.\n\n"
    "  --db PATH        the message database (default: $PARVOX_DB, else db.smsdb in\n"
    "                   $XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/, as for\n"
    "                   parvox); a missing file is created empty\n"
    "  --codepage NAME  the code page of the texts in files and the database\n"
    "  --version        print the program's version and exit\n"
    "  --               ends the options: a FILE after it may start with '-'\n"
    "  FILE             a transfer file (*.pvx, *.bak) or Android SMS backup (*.xml) to import\n"
    "                   once the window shows\n";

struct HelpAddresses {
    QUrl usageGuide;   // How To Use
    QUrl support;      // FAQ
    QUrl homePage;     // the About box's link
    QString homeText;  // the address text the About box shows
};

// The settings' values (keys Help/UsageGuide, Help/Support, Help/HomePage, Help/HomeText of
// the program's settings); missing keys give the user guide pages installed with the program.
HelpAddresses LoadHelpAddresses();

// The folder of the guide pages: "help" beside the program (the build tree), else the shared
// data folder of the installation, found from the program's own folder so that any
// installation prefix works.
QString HelpFolder();
// The same for a program in programDir (pure but for looking at the files).
QString HelpFolderFor(const QString& programDir);

}  // namespace parvox::ui
