// CDeleteAllMessagesDlg: the warning before every message is deleted ("Warning!", the text in
// red on two lines, OK and Cancel; Cancel is the default button). GUI thread only.
#pragma once

#include <QDialog>

class QLabel;

namespace parvox::ui {

inline const QColor kWarningRed(255, 0, 0);

// The warning's text as the dialog shows it: its run of spaces, which filled the first line to
// the dialog's edge, becomes the line break itself, so the second line starts after the run
// whatever the font and width.
QString WarningLines(const char* text);

class CDeleteAllMessagesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDeleteAllMessagesDlg(QWidget* parent);
    QLabel* WarningText() const { return text_; }

private:
    QLabel* text_;
};

}  // namespace parvox::ui
