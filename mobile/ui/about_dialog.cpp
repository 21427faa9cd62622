/*
 * Opens modal on the portrait template; while the switch is on, a resize picks the template again
 * from the screen's current size.
 */
#include "mobile/ui/about_dialog.h"

#include "mobile/ui/scaling.h"

namespace parvox::mobile {

CAboutDlg::CAboutDlg(QWidget* parent) : CDeviceDialog(IDD_ABOUTBOX, parent) { setModal(true); }

void CAboutDlg::resizeEvent(QResizeEvent* event) {
    // The base places the title bar and client area, whatever the switch says.
    CDeviceDialog::resizeEvent(event);
    if (!AutoRelayout()) return;
    const ScreenSize screen = CurrentScreenSize();
    RelayoutFromTemplate(*this, TemplateForScreen(screen.width, screen.height));
}

}  // namespace parvox::mobile
