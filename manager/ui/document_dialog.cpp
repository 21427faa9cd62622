/*
 * Builds the options dialog from its purpose and the starting days, and hands the choice back
 * through From, To and Paper. The two radio buttons decide whether the day fields count: while all
 * days is checked the fields are disabled and both getters return empty strings. The paper box
 * exists for a PDF only, so its pointer stays null otherwise. The dialog ends with 1 for the
 * accept button, 0 for Cancel and kPreviewResult for Preview.
 */
#include "manager/ui/document_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace parvox::ui {
namespace {

constexpr const char* kDayFormat = "yyyy-MM-dd";

QDate DayOf(const std::string& day) {
    return QDate::fromString(QString::fromStdString(day), QString::fromLatin1(kDayFormat));
}

}  // namespace

QString DocumentDialogTitle(DocumentPurpose purpose) {
    switch (purpose) {
        case DocumentPurpose::Print: return QStringLiteral("Print");
        case DocumentPurpose::Pdf: return QStringLiteral("Save as PDF");
        case DocumentPurpose::WebPage: return QStringLiteral("Save as Web Page");
    }
    return {};
}

CDocumentDialog::CDocumentDialog(QWidget* parent, DocumentPurpose purpose, const QString& what,
                                 QDate first, QDate last, const std::string& from,
                                 const std::string& to)
    : QDialog(parent) {
    setWindowTitle(DocumentDialogTitle(purpose));
    auto* layout = new QVBoxLayout(this);
    auto* whatLabel = new QLabel(what);
    whatLabel->setObjectName(QStringLiteral("what"));
    whatLabel->setWordWrap(true);
    // A contact's name may hold characters such as '<', which automatic format detection could
    // take for markup.
    whatLabel->setTextFormat(Qt::PlainText);
    QFont bold = whatLabel->font();
    bold.setBold(true);
    whatLabel->setFont(bold);
    layout->addWidget(whatLabel);

    const QDate today = QDate::currentDate();
    const QDate start = first.isValid() ? first : today;
    const QDate end = last.isValid() ? last : today;
    allDays_ = new QRadioButton(QStringLiteral("&All days"));
    allDays_->setObjectName(QStringLiteral("allDays"));
    someDays_ = new QRadioButton(QStringLiteral("&Days from"));
    someDays_->setObjectName(QStringLiteral("someDays"));
    // A given day wins over the span: with only `from` set, this field starts at it and the other
    // at the last day of the span.
    from_ = new QDateEdit(from.empty() ? start : DayOf(from));
    from_->setObjectName(QStringLiteral("fromDay"));
    to_ = new QDateEdit(to.empty() ? end : DayOf(to));
    to_->setObjectName(QStringLiteral("toDay"));
    for (QDateEdit* day : {from_, to_}) {
        day->setDisplayFormat(QString::fromLatin1(kDayFormat));
        day->setCalendarPopup(true);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(someDays_);
    range->addWidget(from_);
    auto* toLabel = new QLabel(QStringLiteral("&to"));
    toLabel->setBuddy(to_);
    range->addWidget(toLabel);
    range->addWidget(to_);
    range->addStretch();
    layout->addWidget(allDays_);
    layout->addLayout(range);
    // One given day is enough to start with the day range. Both buttons are by now children of the
    // dialog, where Qt keeps sibling radio buttons exclusive, so checking one clears the other.
    const bool chosen = !from.empty() || !to.empty();
    (chosen ? someDays_ : allDays_)->setChecked(true);
    auto follow = [this] {
        from_->setEnabled(someDays_->isChecked());
        to_->setEnabled(someDays_->isChecked());
    };
    connect(someDays_, &QRadioButton::toggled, this, follow);
    // Called once by hand, because the button was checked before the signal was connected and no
    // toggled will arrive for that.
    follow();
    // The last day never lies before the first.
    connect(from_, &QDateEdit::dateChanged, this, [this](QDate d) {
        // With the range 3 to 7, moving the first day to 10 pulls the last to 10. That fires the
        // other handler, which finds 10 > 10 false, so the two do not chase each other.
        if (to_->date() < d) to_->setDate(d);
    });
    connect(to_, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (from_->date() > d) from_->setDate(d);
    });

    if (purpose == DocumentPurpose::Pdf) {
        paper_ = new QComboBox;
        paper_->setObjectName(QStringLiteral("paper"));
        paper_->addItem(QStringLiteral("A4"));
        paper_->addItem(QStringLiteral("Letter"));
        // The index must match the order of the items above, and Paper() reads 1 as Letter too.
        paper_->setCurrentIndex(document::PaperForLocale(QLocale::system()) ==
                                        document::Paper::Letter
                                    ? 1
                                    : 0);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("&Paper:"), paper_);
        layout->addLayout(form);
    }

    auto* buttons = new QDialogButtonBox;
    if (purpose == DocumentPurpose::Print) {
        QPushButton* print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
        print->setObjectName(QStringLiteral("printButton"));
        print->setDefault(true);
        QPushButton* preview =
            buttons->addButton(QStringLiteral("Pre&view..."), QDialogButtonBox::ActionRole);
        preview->setObjectName(QStringLiteral("previewButton"));
        // An ActionRole button does not trigger accepted, so the preview ends the dialog itself,
        // with a result that is neither Accepted (1) nor Rejected (0).
        connect(preview, &QPushButton::clicked, this, [this] { done(kPreviewResult); });
    } else {
        QPushButton* save = buttons->addButton(QStringLiteral("&Save..."), QDialogButtonBox::AcceptRole);
        save->setObjectName(QStringLiteral("saveButton"));
        save->setDefault(true);
    }
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string CDocumentDialog::From() const {
    return someDays_->isChecked() ? from_->date().toString(QString::fromLatin1(kDayFormat)).toStdString()
                                  : std::string();
}

std::string CDocumentDialog::To() const {
    return someDays_->isChecked() ? to_->date().toString(QString::fromLatin1(kDayFormat)).toStdString()
                                  : std::string();
}

document::Paper CDocumentDialog::Paper() const {
    // Without a paper box, as for printing and web pages, the answer is A4.
    return paper_ && paper_->currentIndex() == 1 ? document::Paper::Letter : document::Paper::A4;
}

}  // namespace parvox::ui
