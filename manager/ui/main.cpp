// ParvoxManager: the PC program's window over the message database.
#include "manager/ui/app_options.h"
#include "manager/ui/prompter.h"
#include "manager/ui/settings_place.h"
#include "manager/ui/zorbel_app.h"
#include "parvox_version.h"
#include "platform/codepage.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const parvox::ui::ManagerOptions options = parvox::ui::ParseManagerOptions(args);
    if (options.help) {
        std::cout << parvox::ui::kManagerUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "ParvoxManager " << kParvoxVersion << "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "ParvoxManager: " << options.error << "\n" << parvox::ui::kManagerUsage;
        return 2;
    }
    if (!options.codepage.empty() && !parvox::IsKnownCodePage(options.codepage)) {
        std::cerr << "ParvoxManager: unknown code page '" << options.codepage << "'\n";
        return 2;
    }
    // Qt reads options of its own from the arguments it is given ("-style", "-reverse", ...)
    // and would take a FILE of such a name, even after "--", for one of them: it gets only the
    // program's name, and the arguments are ours alone.
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    parvox::ui::UseSettingsPlace(QStringLiteral("ParvoxManager"));
    parvox::ui::QtPrompter prompter;
    parvox::ui::CZorbelApp zorbel(options, prompter, parvox::ui::LoadHelpAddresses());
    if (!zorbel.InitInstance()) {
        std::cerr << "ParvoxManager: unknown code page '" << options.codepage << "'\n";
        return 2;
    }
    return app.exec();
}
