// CMessageEditDlg: edits the text of the list page's first selected message. Save stores the
// text and reloads the right pane; Cancel writes nothing. GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;

namespace parvox::ui {

class CLongTextEdit;
class CMainFrame;
class CMessageListDlg;

// What the user left in the box, as code page bytes for the engine's edit: the original bytes
// when the box still holds their lines, otherwise the box's text in the code page.
std::string TypedBytes(const QString& edited, const std::string& original);

class CMessageEditDlg : public QDialog {
    Q_OBJECT
public:
    CMessageEditDlg(CMainFrame& frame, CMessageListDlg& parent);

    int32_t MessageId() const { return msgId_; }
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
    int32_t msgId_ = 0;
    std::string original_;
};

}  // namespace parvox::ui
