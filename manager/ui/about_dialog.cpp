/*
 * Builds a fixed-size About box without a layout: the icon, labels and button are placed one by
 * one at converted dialog coordinates. A left click on the underline label passes through the
 * dialog's event filter to OnHomeClicked, which hands the stored address to the prompter. The
 * widgets are children of the dialog, so Qt deletes them with it.
 */
#include "manager/ui/about_dialog.h"

#include "manager/resources/icons.h"
#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/dialogs_base.h"
#include "manager/ui/prompter.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace parvox::ui {
namespace {

const QColor kLinkBlue(0, 0, 255);

void MakeBlue(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kLinkBlue);
    label->setPalette(pal);  // labels draw no background of their own
}

}  // namespace

// The prompter is kept as a reference and must outlive the dialog.
CAboutDlg::CAboutDlg(QWidget* parent, Prompter& prompter, QUrl homePage,
                     const QString& addressText)
    : QDialog(parent), prompter_(prompter), home_(std::move(homePage)) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QString::fromLatin1(res::kAboutCaption));
    setFixedSize(DialogPixels(*this, QSize(201, 87)));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("programIcon"));
    icon->setPixmap(res::LoadIconRes(res::IDR_MAINFRAME).pixmap(32, 32));
    // Only the position is converted; the icon's size stays 32 by 32 pixels, matching the size
    // asked of the pixmap.
    icon->setGeometry(QRect(DialogPoint(*this, 11, 17), QSize(32, 32)));

    auto* name = new QLabel(QString::fromLatin1(res::kProductName) + u'\n' +
                                QString::fromLatin1(res::kProductVersion),
                            this);
    name->setObjectName(QStringLiteral("product"));
    name->move(DialogPoint(*this, 40, 10));
    // No layout sizes this label, so it has to fit itself to its text.
    name->adjustSize();

    address_ = new QLabel(addressText, this);
    address_->setObjectName(QStringLiteral("homeAddress"));
    MakeBlue(address_);
    address_->move(DialogPoint(*this, 40, 40));
    address_->adjustSize();

    // One dialog unit lower than the address, so its underscores underline it.
    underline_ = new QLabel(QString::fromLatin1(res::kHomeUnderline), this);
    underline_->setObjectName(QStringLiteral("homeUnderline"));
    MakeBlue(underline_);
    underline_->move(DialogPoint(*this, 40, 41));
    underline_->adjustSize();
    underline_->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events itself.
    underline_->installEventFilter(this);
    // The two blue labels overlap, and the upper one receives the mouse there.
    underline_->raise();

    auto* ok = new QPushButton(QString::fromLatin1(res::kOkButton), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setGeometry(QRect(DialogPoint(*this, 144, 66), DialogPixels(*this, QSize(50, 14))));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// As the home page link has always done, a page that does not open is not reported.
void CAboutDlg::OnHomeClicked() { prompter_.OpenUrl(home_, {}); }

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, which is valid only for a mouse event. Returning true
    // ends the event here; everything else goes on to QDialog.
    if (watched == underline_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnHomeClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace parvox::ui
