// The phone program's application object: start-up (document, frame with menu bar, main form)
// and the application's own command, About. GUI thread only.
#pragma once

#include "mobile/ui/main_frame.h"

#include <memory>

namespace parvox::mobile {

// The program's document: it holds no data and saves nothing.
class CQuendraDoc {};

class CQuendraApp {
public:
    // `phone` and `prompter` must outlive the application object.
    CQuendraApp(mapi::IMessagingSystem& phone, Prompter& prompter,
                std::function<int64_t()> now);
    ~CQuendraApp();

    // Creates the document, the frame with its menu bar and the view, and shows the frame.
    // False when the frame cannot be created.
    bool InitInstance();
    // About: the About dialog, with the automatic re-layout switched on meanwhile.
    void OnAppAbout();

    CMainFrame* MainFrame() const { return frame_.get(); }

private:
    mapi::IMessagingSystem& phone_;
    Prompter& prompter_;
    std::function<int64_t()> now_;
    std::unique_ptr<CQuendraDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace parvox::mobile
