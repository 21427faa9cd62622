// A phone dialog: it covers the screen, shows its caption in a title bar with the platform's
// "ok" control at the right, and holds the controls of a dialog template in the client area
// below, each findable by its control id. GUI thread only.
#pragma once

#include "mobile/resources/dialogs.h"
#include "mobile/ui/form_layout.h"

#include <QDialog>

#include <map>

class QLabel;
class QToolButton;

namespace parvox::mobile {

class CDeviceDialog : public QDialog {
    Q_OBJECT
public:
    CDeviceDialog(int templateId, QWidget* parent);

    QWidget* Client() const { return client_; }
    // The control with that id, or null.
    QWidget* Control(int id) const;
    QToolButton* TitleOk() const { return ok_; }
    QLabel* TitleLabel() const { return caption_; }
    // The caption in the window's title and the phone's title bar.
    void SetCaption(const QString& caption);

    // Dialog units of this dialog's font to pixels, as the platform maps them.
    Rect DialogUnitsToPixels(int x, int y, int cx, int cy) const;

    // Moves a control to a rectangle of the client area and repaints it.
    void PlaceControl(int id, const Rect& rect);

protected:
    // The title-bar ok: ends the dialog with OK unless a subclass refuses.
    virtual void OnOK();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* client_;
    QLabel* caption_;
    QToolButton* ok_;
    std::map<int, QWidget*> controls_;
};

// The program's main window (the phone's screen) while it shows, else null: what its dialogs and
// message boxes open over.
QWidget* ProgramWindow();

// The platform's automatic dialog re-layout switch (on only while the About dialog runs).
void SetAutoRelayout(bool on);
bool AutoRelayout();

// Moves and resizes every control of a live dialog to the rectangle its id has in template
// `templateId`, sets template texts again and reloads template images. False when the template
// is missing, a control is missing or more than one item has the id -1; nothing moves then.
bool RelayoutFromTemplate(CDeviceDialog& dialog, int templateId);

// Height of the phone's title bar at the current DPI.
int TitleBarHeight();

}  // namespace parvox::mobile
