// CZorbelApp: starts the PC program. It opens the document (the message database), builds the
// main frame with its panes, wires the menu commands and shows the window; it handles the help
// commands and About itself. GUI thread only; needs a QApplication.
#pragma once

#include "manager/ui/app_options.h"

#include <QObject>

#include <memory>

namespace parvox {
class CZorbelDoc;
}

namespace parvox::ui {

class CMainFrame;
class CZorbelDocCommands;
class Prompter;

class CZorbelApp : public QObject {
    Q_OBJECT
public:
    CZorbelApp(ManagerOptions options, Prompter& prompter, HelpAddresses help);
    ~CZorbelApp() override;

    // The start-up steps; false when the program must end (an unknown code page).
    bool InitInstance();

    CMainFrame* MainFrame() const { return frame_.get(); }
    CZorbelDoc* Document() const { return doc_.get(); }
    CZorbelDocCommands* DocCommands() const { return commands_; }

    void OnHelpHowTo();  // Help > How To Use
    void OnHelpFaq();    // Help > FAQ
    void OnAppAbout();   // Help > About

private:
    // Hands a page of the user guide to the desktop; tells where it is when nothing opens it.
    void OpenGuidePage(const QUrl& page);

    ManagerOptions options_;
    Prompter& prompter_;
    HelpAddresses help_;
    std::unique_ptr<CZorbelDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    CZorbelDocCommands* commands_ = nullptr;  // owned by the frame
};

}  // namespace parvox::ui
