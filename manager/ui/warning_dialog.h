// CDeleteAllMessagesDlg: the warning before every message is deleted ("Warning!", the text in
// red, OK and Cancel). GUI thread only.
#pragma once

#include <QDialog>

class QLabel;

namespace parvox::ui {

inline const QColor kWarningRed(255, 0, 0);

class CDeleteAllMessagesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDeleteAllMessagesDlg(QWidget* parent);
    QLabel* WarningText() const { return text_; }

private:
    QLabel* text_;
};

}  // namespace parvox::ui
