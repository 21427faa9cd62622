// ParvoxMobile: the phone program over an emulated phone message store.
#include "mobile/mapi/emulated_phone.h"
#include "mobile/store/store_location.h"
#include "mobile/ui/mobile_options.h"
#include "mobile/ui/prompter.h"
#include "mobile/ui/quendra_app.h"
#include "mobile/ui/scaling.h"
#include "parvox_version.h"
#include "platform/codepage.h"

#include <QApplication>

#include <ctime>
#include <iostream>
#include <string_view>

// Settles the command line first, then the global settings, then the phone and the application
// object. Returns 0 for help or version, 2 for bad arguments or an unknown code page, 1 when the
// application cannot start, and otherwise the event loop's result.
int main(int argc, char** argv) {
    using namespace parvox;
    using namespace parvox::mobile;
    // These two need no screen: answered before Qt looks for one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--version") {
            std::cout << "ParvoxMobile " << kParvoxVersion << "\n";
            return 0;
        }
        if (a == "-h" || a == "--help") {
            std::cout << kMobileUsage;
            return 0;
        }
    }
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    std::vector<std::string> args;
    // Taken from Qt rather than argv, without the program name, so that Qt's own options do not
    // reach the parser as unknown ones.
    for (const QString& a : QCoreApplication::arguments().mid(1)) args.push_back(a.toStdString());
    std::string error;
    const std::optional<MobileOptions> options = ParseMobileOptions(args, error);
    if (!options) {
        std::cerr << "ParvoxMobile: " << error << "\n\n" << kMobileUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kMobileUsage;
        return 0;
    }
    if (!options->codepage.empty() && !SetCodePage(options->codepage)) {
        std::cerr << "ParvoxMobile: unknown code page '" << options->codepage << "'\n";
        return 2;
    }
    // Both must be set before the main frame is created, which takes its size and the height of
    // its bar from them.
    SetLogicalDpi({options->dpi, options->dpi});
    SetScreenSize({options->screenWidth, options->screenHeight});

    const std::string storePath =
        options->storePath.empty() ? DefaultPhoneStorePath() : options->storePath;
    std::unique_ptr<mapi::EmulatedPhone> phone = mapi::EmulatedPhone::OpenFile(storePath);
    QtPrompter prompter;
    // Declared after the phone and the prompter it is given, and so destroyed before them.
    CQuendraApp quendra(*phone, prompter, [] { return static_cast<int64_t>(std::time(nullptr)); });
    if (!quendra.InitInstance()) return 1;
    return app.exec();
}
