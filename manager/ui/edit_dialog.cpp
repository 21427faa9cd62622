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
#include "manager/ui/message_list.h"
#include "manager/ui/prompter.h"
#include "manager/ui/right_view.h"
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
    return AnsiText(edited);
}

CMessageEditDlg::CMessageEditDlg(CMainFrame& frame, CMessageListDlg& parent)
    : QDialog(&parent), frame_(frame) {
    setObjectName(QString::number(res::IDD_EDIT_MESSAGE));
    setWindowTitle(QString::fromLatin1(res::kEditCaption));
    auto value = [this](int id) {
        auto* l = new QLabel(QString::fromLatin1(res::kStaticPlaceholder), this);
        l->setObjectName(QString::number(id));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    sender_ = value(res::IDC_EDIT_SENDER);
    recipients_ = value(res::IDC_EDIT_RECIPIENTS);
    time_ = value(res::IDC_EDIT_TIME);
    text_ = new CLongTextEdit(this);
    text_->setObjectName(QString::number(res::IDC_EDIT_TEXT));
    // A text longer than the box shows a scroll bar: the whole of a long text must be reachable.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* grid = new QGridLayout(this);
    const std::array<const char*, 4> labels = {res::kEditSenderLabel, res::kEditRecipientsLabel,
                                               res::kEditTimeLabel, res::kEditContentLabel};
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
    save->setObjectName(QString::number(res::IDOK));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(res::kCancelButton),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(res::IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);
    resize(DialogPixels(*this, QSize(231, 220)));

    // The first selected row of the parent's list.
    CMyListCtrl* list = parent.List();
    const std::vector<int> rows = list->SelectedRows();
    if (rows.empty()) return;
    const QTreeWidgetItem* row = list->topLevelItem(rows.front());
    sender_->setText(row->text(0));
    recipients_->setText(row->text(1));
    time_->setText(row->text(2));
    original_ = row->data(4, Qt::UserRole).toByteArray().toStdString();
    text_->SetText(DisplayText(original_));
    msgId_ = row->text(res::kIdColumn).toInt();
}

void CMessageEditDlg::accept() {
    Prompter& prompter = frame_.GetPrompter();
    bool found = false;
    const auto failure = SaveEditedText(frame_.ActiveDocument().Db(), msgId_,
                                        TypedBytes(text_->Text(), original_), &found);
    if (failure) {
        prompter.Message(this, DisplayText(failure->text), BoxIcon::Exclamation);
    } else if (!found) {
        // Another program deleted the message while the dialog was open.
        prompter.Message(this, QString::fromLatin1(res::LoadStringRes(res::IDS_MESSAGE_GONE)),
                         BoxIcon::Exclamation);
        frame_.RefreshFromDatabase();
        QDialog::accept();
        return;
    }
    if (!frame_.CheckOutsideChanges())
        if (CRightView* right = frame_.RightPane()) right->RefreshPage();
    QDialog::accept();
}

}  // namespace parvox::ui
