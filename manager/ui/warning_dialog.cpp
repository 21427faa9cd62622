#include "manager/ui/warning_dialog.h"

#include "manager/database/strings.h"
#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/dialogs_base.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvox::ui {

CDeleteAllMessagesDlg::CDeleteAllMessagesDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deleteAllDialog"));
    setWindowTitle(QString::fromLatin1(res::kWarningCaption));
    text_ = new QLabel(QString::fromLatin1(strings::kDeleteAllWarning), this);
    text_->setObjectName(QStringLiteral("warningText"));
    text_->setWordWrap(true);
    QPalette pal = text_->palette();
    pal.setColor(QPalette::WindowText, kWarningRed);
    text_->setPalette(pal);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromLatin1(res::kOkButton),
                                         QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(res::kCancelButton),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(text_, 1);
    box->addWidget(buttons);
    const QSize size = DialogPixels(*this, QSize(247, 114));
    resize(size);
    // The run of spaces breaks the line in the dialog's width.
    text_->setFixedWidth(size.width() - box->contentsMargins().left() -
                         box->contentsMargins().right());
}

}  // namespace parvox::ui
