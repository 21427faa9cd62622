// The About dialog: icon, "ParvoxMobile" / "Version 2.0" and the maker's notice, laid out from
// the portrait or the landscape template on every size change while the platform's automatic
// re-layout is on. Closed with the title bar's ok. GUI thread only.
#pragma once

#include "mobile/resources/resource.h"
#include "mobile/ui/device_dialog.h"

namespace parvox::mobile {

class CAboutDlg : public CDeviceDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The portrait template on a screen taller than wide, else the landscape one.
    static int TemplateForScreen(int width, int height) {
        return height > width ? IDD_ABOUTBOX : IDD_ABOUTBOX_WIDE;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace parvox::mobile
