// The dialog before a document is printed or saved (File > Print..., Save as PDF..., Save as
// Web Page...): what the document holds, the days (all of them, or from one day to another,
// both included), and for a PDF the paper. Print offers Print... and Preview...; the others
// Save.... It decides nothing itself: the commands read the choice back. GUI thread only.
#pragma once

#include "manager/document/paper.h"

#include <QDate>
#include <QDialog>

#include <string>

class QComboBox;
class QDateEdit;
class QRadioButton;

namespace parvox::ui {

// What the dialog is for.
enum class DocumentPurpose { Print, Pdf, WebPage };

// The dialog's result when Preview... was chosen (Save... and Print... accept it).
inline constexpr int kPreviewResult = 2;

// Its caption for a purpose.
QString DocumentDialogTitle(DocumentPurpose purpose);

class CDocumentDialog : public QDialog {
    Q_OBJECT
public:
    // `what` names the document ("Conversation with Ann (+49...)"). `first` and `last` are
    // the days its messages span (invalid when unknown): the day fields start there. Given
    // `from` or `to`, the dialog starts with those days chosen.
    CDocumentDialog(QWidget* parent, DocumentPurpose purpose, const QString& what, QDate first,
                    QDate last, const std::string& from = {}, const std::string& to = {});

    // The days chosen as "YYYY-MM-DD", both empty for all days.
    std::string From() const;
    std::string To() const;
    document::Paper Paper() const;

private:
    QRadioButton* allDays_ = nullptr;
    QRadioButton* someDays_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* paper_ = nullptr;
};

}  // namespace parvox::ui
