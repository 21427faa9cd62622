// The PC window over a database, for programs that drive it unattended (screenshots,
// benchmarks): nothing modal appears, and once started the window has its size and has drawn
// itself with its tree.
#pragma once

#include "manager/ui/main_frame.h"
#include "manager/ui/zorbel_app.h"
#include "tools/silent_prompter.h"

#include <QApplication>

#include <string>

namespace parvox::test {

class UnattendedWindow {
public:
    explicit UnattendedWindow(const std::string& dbPath) : app_(Options(dbPath), prompter_, {}) {}

    // False when the window could not start.
    bool Start(int width, int height) {
        if (!app_.InitInstance()) return false;
        app_.MainFrame()->resize(width, height);
        QApplication::processEvents();
        return true;
    }
    ui::CZorbelApp& App() { return app_; }
    ui::CMainFrame* Frame() { return app_.MainFrame(); }

private:
    static ui::ManagerOptions Options(const std::string& dbPath) {
        ui::ManagerOptions options;
        options.dbPath = dbPath;
        return options;
    }

    SilentPrompter prompter_;
    ui::CZorbelApp app_;
};

}  // namespace parvox::test
