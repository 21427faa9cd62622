/*
 * Starts the phone program by building its document and main frame, and answers About.
 * InitInstance hands the frame OnAppAbout as a callback and must have succeeded before that
 * command has a frame to parent its dialog on.
 */
#include "mobile/ui/quendra_app.h"

#include "mobile/ui/about_dialog.h"
#include "platform/data_location.h"

#include <QCoreApplication>

namespace parvox::mobile {

CQuendraApp::CQuendraApp(mapi::IMessagingSystem& phone, Prompter& prompter,
                         std::function<int64_t()> now)
    : phone_(phone), prompter_(prompter), now_(std::move(now)) {}

CQuendraApp::~CQuendraApp() = default;

bool CQuendraApp::InitInstance() {
    // The settings folder of the program family (~/.config/parvox/); the program reads and
    // writes no settings.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kDataFolderName));
    document_ = std::make_unique<CQuendraDoc>();
    frame_ = std::make_unique<CMainFrame>(
        MobileContext{phone_, prompter_, now_, [this] { OnAppAbout(); }});
    if (!frame_->Create()) {
        // Dropping the frame makes MainFrame() return null after a failed start.
        frame_.reset();
        return false;
    }
    frame_->show();
    return true;
}

void CQuendraApp::OnAppAbout() {
    SetAutoRelayout(true);
    {
        // The inner scope destroys the dialog before the re-layout is switched off.
        CAboutDlg dialog(frame_.get());
        dialog.exec();
    }
    SetAutoRelayout(false);
}

}  // namespace parvox::mobile
