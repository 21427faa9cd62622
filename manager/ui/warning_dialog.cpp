/*
 * Builds the warning dialog in its constructor: a red label above two buttons. The dialog deletes
 * nothing itself; it ends accepted or rejected, and the caller acts on that result.
 */
#include "manager/ui/warning_dialog.h"

#include "manager/database/strings.h"
#include "manager/database/warning_lines.h"
#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/dialogs_base.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvox::ui {

// The qualifier is needed: inside parvox::ui the bare name would find this function and not the
// one that prepares the text.
QString WarningLines(const char* text) { return QString::fromLatin1(parvox::WarningLines(text)); }

CDeleteAllMessagesDlg::CDeleteAllMessagesDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deleteAllDialog"));
    setWindowTitle(QString::fromLatin1(res::kWarningCaption));
    text_ = new QLabel(WarningLines(strings::kDeleteAllWarning), this);
    text_->setObjectName(QStringLiteral("warningText"));
    text_->setWordWrap(true);
    // palette() gives a constant reference, so the colour is changed in a copy and set back; the
    // label's other colours stay as they were.
    QPalette pal = text_->palette();
    pal.setColor(QPalette::WindowText, kWarningRed);
    text_->setPalette(pal);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromLatin1(res::kOkButton),
                                         QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    // Return never deletes everything: OK is pressed only as itself (a click or Space).
    ok->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(res::kCancelButton),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    // Focus matters besides the default: Space presses the button that has it, so at first Space
    // cancels as well.
    cancel->setFocus();
    // The button box emits these signals by role, so the roles given above decide which button
    // accepts and which rejects.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    // The stretch of 1 gives extra height to the text, and the buttons stay at the bottom.
    box->addWidget(text_, 1);
    box->addWidget(buttons);
    resize(DialogPixels(*this, QSize(247, 114)));
}

}  // namespace parvox::ui
