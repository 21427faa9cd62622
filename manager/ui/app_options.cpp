/*
 * Turns the command line into ManagerOptions and works out the addresses of the help pages. The
 * parser walks the arguments once and stops at the first error, leaving its text in the result.
 * Help addresses come from the settings, with pages in the help folder as defaults.
 */
#include "manager/ui/app_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <filesystem>

#ifndef PARVOX_HELP_RELATIVE_DIR
#define PARVOX_HELP_RELATIVE_DIR "../share/parvox/help"
#endif

namespace parvox::ui {

// Links are not followed, so a dangling link counts as existing. With the error code, a failed
// lookup gives false instead of throwing.
bool PathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

ManagerOptions ParseManagerOptions(const std::vector<std::string>& args,
                                   const std::function<bool(const std::string&)>& exists) {
    ManagerOptions o;
    bool optionsEnded = false;
    // False (with the error set) for a second FILE.
    const auto takeFile = [&o](const std::string& a) {
        if (!o.importPath.empty()) {
            o.error = "more than one FILE given ('" + o.importPath + "', '" + a + "')";
            return false;
        }
        o.importPath = a;
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-') {
            if (!takeFile(a)) return o;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        std::string* target = nullptr;
        std::string name;
        for (const char* option : {"--db", "--codepage"}) {
            const std::string opt = option;
            // Matches --db and --db=PATH but not --dbx: searching backwards from position 0 tests
            // only the start of the argument.
            if (a == opt || a.rfind(opt + "=", 0) == 0) {
                target = opt == "--db" ? &o.dbPath : &o.codepage;
                name = opt;
            }
        }
        if (!target) {
            // No option of ours: a file of that name is what was meant (a file manager hands
            // over "-notes.pvx" as it is).
            if (exists(a)) {
                if (!takeFile(a)) return o;
                continue;
            }
            o.error = "unknown argument '" + a + "'";
            return o;
        }
        // In the two-argument form the value is the next argument whatever it starts with: --db
        // --version sets the path to "--version". In the other form --db=a.db drops five
        // characters and keeps a.db. A repeated option overwrites the earlier value.
        if (a == name) {
            if (i + 1 >= args.size()) {
                o.error = name + (name == "--db" ? " needs a PATH" : " needs a NAME");
                return o;
            }
            *target = args[++i];
        } else {
            *target = a.substr(name.size() + 1);
        }
        // Catches --db= as well as an empty next argument.
        if (target->empty()) {
            o.error = name + (name == "--db" ? " needs a PATH" : " needs a NAME");
            return o;
        }
    }
    return o;
}

QString HelpFolderFor(const QString& programDir) {
    const QString beside = programDir + QStringLiteral("/help");
    // The presence of index.html decides for the folder beside the program; the fallback is
    // returned without a look at the disk. With the default constant, /opt/x/bin gives
    // /opt/x/share/parvox/help.
    if (QFileInfo(beside + QStringLiteral("/index.html")).isFile()) return beside;
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(PARVOX_HELP_RELATIVE_DIR)));
}

QString HelpFolder() { return HelpFolderFor(QCoreApplication::applicationDirPath()); }

HelpAddresses LoadHelpAddresses() {
    const QString folder = HelpFolder();
    auto page = [&](const char* file) {
        return QUrl::fromLocalFile(QDir(folder).filePath(QString::fromLatin1(file)));
    };
    // This constructor takes the organisation and application names from QCoreApplication, so they
    // must be set before the call.
    QSettings settings;
    HelpAddresses h;
    h.usageGuide = settings.value(QStringLiteral("Help/UsageGuide"), page("guide.html")).toUrl();
    h.support = settings.value(QStringLiteral("Help/Support"), page("faq.html")).toUrl();
    h.homePage = settings.value(QStringLiteral("Help/HomePage"), page("index.html")).toUrl();
    h.homeText =
        settings.value(QStringLiteral("Help/HomeText"), QStringLiteral("Parvox home page"))
            .toString();
    return h;
}

}  // namespace parvox::ui
