// CAboutDlg: the program's icon, "Parvox Manager" / "Version 2.1" and the home page's address in blue,
// underlined by a row of underscores whose click opens the home page (the box stays open).
// GUI thread only.
#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;

namespace parvox::ui {

class Prompter;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(QWidget* parent, Prompter& prompter, QUrl homePage, const QString& addressText);

    QLabel* Address() const { return address_; }      // the home page's address
    QLabel* Underline() const { return underline_; }  // its underline; reports clicks
    void OnHomeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Prompter& prompter_;
    QUrl home_;
    QLabel* address_;
    QLabel* underline_;
};

}  // namespace parvox::ui
