/*
 * Shows one message with its sender, recipients and time as labels and its text in an editable
 * box, and writes the text back on Save. The constructor fills the widgets from the dialog's own
 * copy of the message. On Save, accept turns the box's text into bytes with TypedBytes, hands them
 * to the engine under the message's id and has the frame reload or notify the panes.
 */
#include "manager/ui/edit_dialog.h"

#include "manager/database/document.h"
#include "manager/database/edits.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/dialogs_base.h"
#include "manager/ui/display_text.h"
#include "manager/ui/long_text_edit.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"
#include "manager/ui/message_view.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace parvox::ui {

std::string TypedBytes(const QString& edited, const std::string& original) {
    // A shown text left as it was gives back the stored bytes themselves: bytes the code page
    // cannot show would not survive the way to the display and back.
    if (TextLines(edited) == TextLines(DisplayText(original))) return original;
    // One changed character is enough to get here, and the whole text is then converted, not just
    // the changed part.
    return AnsiText(edited);
}

// The message is copied, so the dialog does not depend on the list page, which may reload while it
// is open; the id to save under and the original bytes come from this copy.
CMessageEditDlg::CMessageEditDlg(CMainFrame& frame, const ListedMessage& message,
                                 QWidget* parent)
    : QDialog(parent), frame_(frame), message_(message) {
    setObjectName(QStringLiteral("editMessageDialog"));
    setWindowTitle(QString::fromLatin1(res::kEditCaption));
    // The three value labels start with a placeholder and get their texts at the end of the
    // constructor; selectable text lets the user copy from them.
    auto value = [this](const char* name) {
        auto* l = new QLabel(QString::fromLatin1(res::kStaticPlaceholder), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    sender_ = value("senderValue");
    recipients_ = value("recipientsValue");
    time_ = value("timeValue");
    text_ = new CLongTextEdit(this);
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setToolTip(QString::fromLatin1(res::kEditTextTip));
    // A text longer than the box shows a scroll bar: the whole of a long text must be reachable.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* grid = new QGridLayout(this);
    const std::array<const char*, 4> labels = {res::kEditSenderLabel, res::kEditRecipientsLabel,
                                               res::kEditTimeLabel, res::kEditContentLabel};
    // The label order must match the rows used below: 0 sender, 1 recipients, 2 time, 3 text.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(labels[static_cast<size_t>(i)]), this);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(l, i, 0);
    }
    grid->addWidget(sender_, 0, 1);
    grid->addWidget(recipients_, 1, 1);
    grid->addWidget(time_, 2, 1);
    grid->addWidget(text_, 3, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QString::fromLatin1(res::kSaveButton),
                                           QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(res::kCancelButton),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);
    resize(DialogPixels(*this, QSize(231, 220)));

    sender_->setText(message_.sender);
    recipients_->setText(message_.recipients);
    time_->setText(message_.time);
    // The text goes through the same DisplayText that TypedBytes applies to the original, so that
    // an untouched box compares equal on Save.
    text_->SetText(DisplayText(message_.content));
}

void CMessageEditDlg::accept() {
    Prompter& prompter = frame_.GetPrompter();
    bool found = false;
    // `found` tells a write that reached the message from one that met no message with this id; it
    // is looked at only when no failure came back.
    const auto failure = SaveEditedText(frame_.ActiveDocument().Db(), message_.id,
                                        TypedBytes(text_->Text(), message_.content), &found);
    if (failure) {
        prompter.Message(this, DisplayText(failure->text), BoxIcon::Exclamation);
    } else if (!found) {
        // Another program deleted the message while the dialog was open.
        prompter.Message(this, QString::fromLatin1(res::LoadStringRes(res::IDS_MESSAGE_GONE)),
                         BoxIcon::Exclamation);
        // Nothing was edited, so no Edited notice goes out; the panes reload from the database
        // instead.
        frame_.RefreshFromDatabase();
        QDialog::accept();
        return;
    }
    // After another program's change everything reloads; after this one only the page.
    if (!frame_.CheckOutsideChanges()) frame_.Messages().Notify(MessagesChange::Edited);
    QDialog::accept();
}

}  // namespace parvox::ui
