// CMessageEditDlg: edits the text of one message of the list page (the first selected one).
// Save stores the text and tells the panes; Cancel writes nothing. GUI thread only.
#pragma once

#include "manager/ui/message_table.h"

#include <QDialog>

#include <string>

class QLabel;

namespace parvox::ui {

class CLongTextEdit;
class CMainFrame;

// What the user left in the box, as code page bytes for the engine's edit: the original bytes
// when the box still holds their lines, otherwise the box's text in the code page.
std::string TypedBytes(const QString& edited, const std::string& original);

class CMessageEditDlg : public QDialog {
    Q_OBJECT
public:
    CMessageEditDlg(CMainFrame& frame, const ListedMessage& message, QWidget* parent);

    int64_t MessageId() const { return message_.id; }
    QLabel* SenderValue() const { return sender_; }
    QLabel* RecipientsValue() const { return recipients_; }
    QLabel* TimeValue() const { return time_; }
    CLongTextEdit* TextBox() const { return text_; }

    void accept() override;  // Save

private:
    CMainFrame& frame_;
    QLabel* sender_;
    QLabel* recipients_;
    QLabel* time_;
    CLongTextEdit* text_;
    const ListedMessage message_;
};

}  // namespace parvox::ui
