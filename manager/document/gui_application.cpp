#include "manager/document/gui_application.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace parvox::document {

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // The arguments outlive the application, as Qt requires.
    static int argc = 1;
    static char name[] = "parvox";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about its own set-up (a runtime folder it made up, a missing plugin it does
    // not need) are no business of a command's reader; its errors still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    static const std::unique_ptr<QGuiApplication> app =
        std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace parvox::document
