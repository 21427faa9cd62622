// The main form: brand line, title, four separators and three picture buttons (Backup, Restore,
// Exit) with their captions, and the product address at the foot. Laid out from the screen size
// on every size change; the buttons' image lists are reloaded only when the screen height
// changes. Each row (picture, caption, description) is one target: a tap anywhere on it acts as
// its button, and the keyboard focus, drawn as a frame around the row, moves between the rows
// with Tab and the arrow keys; Return, Enter and Space act. GUI thread only.
#pragma once

#include "mobile/ui/form_layout.h"
#include "mobile/ui/image_list.h"

#include <QFont>
#include <QScrollArea>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace parvox::mobile {

class CStretchedBitmap;
class CPictureButton;
class CFocusFrame;

class CQuendraView;

// Holds the form and scrolls it when the screen is too low for it (a landscape phone), so no
// control is ever out of reach.
class CFormScroller : public QScrollArea {
    Q_OBJECT
public:
    CFormScroller(CQuendraView* view, QWidget* parent);
    // Gives the form the viewport's width and at least the height its controls need.
    void FitView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CQuendraView* view_;
};

class CQuendraView : public QWidget {
    Q_OBJECT
public:
    explicit CQuendraView(QWidget* parent);
    ~CQuendraView() override;

    // Fonts, separator bitmaps and the footer text; called once after creation.
    void OnInitialUpdate();
    // The size handler: lays out every control for the current screen.
    void OnSize();

    // The control with that id, or null.
    QWidget* Control(int id) const;
    // The image list of a picture button (Backup, Restore, Exit), or null.
    const ImageList* ButtonImages(int buttonId) const;
    // The bottom of the lowest control for the current screen: the height the form needs.
    int ContentHeight() const;
    // How often the image lists have been loaded.
    int ImageListLoads() const { return imageListLoads_; }

    // Owner draw of the picture buttons: image 1 while pressed, else image 0, at the top left.
    void DrawItem(int id, bool pressed, QPainter& painter, const QRect& rect) const;

    // The rectangle of the row of a picture button, in the form; empty for another id.
    QRect RowRect(int buttonId) const;
    // The picture button whose row has the keyboard focus; 0 for none.
    int FocusedRow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A tap on a row's caption, description or the room between them acts as its button.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The picture buttons' keys (Up, Down, Return) and their focus changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePictureButtons();
    void LoadImageLists(int screenHeight);
    void OnPictureButton(int id);

    QFont titleFont_;
    QLabel* title_ = nullptr;
    QFont brandFont_, captionFont_;
    QLabel* brand_ = nullptr;
    CStretchedBitmap* lines_[4] = {};
    std::unique_ptr<ImageList> backupImages_, restoreImages_, exitImages_;
    int lastScreenHeight_ = 0;
    int imageListLoads_ = 0;
    std::map<int, QWidget*> controls_;
    std::vector<FormRow> rows_;
    int pressedRow_ = 0;  // the button of the row a tap went down on
    CFocusFrame* focusFrame_ = nullptr;
};

}  // namespace parvox::mobile
