#include "manager/ui/search_box.h"

#include "manager/database/document.h"
#include "manager/database/search_run.h"
#include "manager/database/tree.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/ui/display_text.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"
#include "manager/ui/right_view.h"
#include "manager/ui/search_counter.h"
#include "manager/ui/search_title.h"
#include "manager/ui/warning_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <limits>

namespace parvox::ui {
namespace {

constexpr int kTypingPauseMs = 250;

// A line edit cuts what is pasted or typed beyond its length limit without a word, and a cut word
// would be searched as the start of a word: the words field takes any length, and a search too
// long says so (kMaxSearchChars).
void TakeAnyLength(QLineEdit& edit) { edit.setMaxLength(std::numeric_limits<int>::max()); }

// The reason beside a day field: red as the warnings, wrapped in the room the row leaves.
QLabel* ProblemLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, kWarningRed);
    label->setPalette(red);
    label->hide();
    return label;
}

// A day field with its reason beside it; the field is as wide as a day with some room.
QWidget* DayRow(QWidget* parent, QLineEdit* day, QLabel* problem) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    day->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    day->setFixedWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) * 3 / 2 +
                       16);
    layout->addWidget(day, 0, Qt::AlignLeft);  // at the row's start while no reason shows
    layout->addWidget(problem, 1);
    return row;
}

// Shows the day's reason beside it; true when the day is fine.
bool ShowDayProblem(QLineEdit* day, QLabel* problem) {
    const auto reason = DayProblem(day->text().trimmed().toStdString());
    problem->setText(reason ? QString::fromStdString(*reason) : QString());
    problem->setVisible(reason.has_value());
    day->setToolTip(problem->text());
    return !reason;
}

}  // namespace

CSearchBox::CSearchBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("searchBox"));
    TakeAnyLength(*this);
    setPlaceholderText(QStringLiteral("Find messages (Ctrl+F)"));
    setClearButtonEnabled(true);
}

void CSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit EscapePressed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CFindMessagesDlg::CFindMessagesDlg(QWidget* parent, const SearchRequest& current)
    : QDialog(parent), words_(new QLineEdit(DisplayText(current.text), this)),
      folder_(new QComboBox(this)), contact_(new QLineEdit(DisplayText(current.filter.contact), this)),
      from_(new QLineEdit(QString::fromStdString(current.filter.from), this)),
      to_(new QLineEdit(QString::fromStdString(current.filter.to), this)),
      fromProblem_(ProblemLabel(this, "fromProblem")), toProblem_(ProblemLabel(this, "toProblem")) {
    setObjectName(QStringLiteral("findMessagesDialog"));
    setWindowTitle(QStringLiteral("Find Messages"));
    TakeAnyLength(*words_);
    words_->setObjectName(QStringLiteral("wordsEdit"));
    folder_->setObjectName(QStringLiteral("folderCombo"));
    contact_->setObjectName(QStringLiteral("contactEdit"));
    from_->setObjectName(QStringLiteral("fromEdit"));
    to_->setObjectName(QStringLiteral("toEdit"));
    // All folders, then the five by their tree names.
    folder_->addItem(QStringLiteral("All folders"), QString());
    for (const FolderEntry& f : kFolders) {
        folder_->addItem(QString::fromLatin1(f.label), QString::fromLatin1(f.key));
        if (current.filter.folderKey == f.key) folder_->setCurrentIndex(folder_->count() - 1);
    }
    contact_->setPlaceholderText(QStringLiteral("any address"));
    // Wide enough for the hint in a few lines and a reason beside a day field.
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    auto* form = new QFormLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("Every word must occur; a word also finds longer words that begin with it; "
                       "\"words in quotes\" go together; digits match inside phone numbers."),
        this);
    hint->setWordWrap(true);
    form->addRow(hint);
    form->addRow(QStringLiteral("&Words:"), words_);
    form->addRow(QStringLiteral("&Folder:"), folder_);
    form->addRow(QStringLiteral("&Contact:"), contact_);
    form->addRow(QStringLiteral("F&rom day:"), DayRow(this, from_, fromProblem_));
    form->addRow(QStringLiteral("&To day:"), DayRow(this, to_, toProblem_));
    // The label's shortcut reaches the field, not the row it sits in.
    for (QLineEdit* day : {from_, to_})
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(day->parentWidget())))
            label->setBuddy(day);
    // A corrected day loses its reason at once.
    connect(from_, &QLineEdit::textEdited, fromProblem_, [this] { fromProblem_->hide(); });
    connect(to_, &QLineEdit::textEdited, toProblem_, [this] { toProblem_->hide(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CFindMessagesDlg::accept() {
    const bool fromFine = ShowDayProblem(from_, fromProblem_);
    const bool toFine = ShowDayProblem(to_, toProblem_);
    if (fromFine && toFine) return QDialog::accept();
    // Room for the reason: the dialog grows (never shrinks) to show it whole.
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
    // The keys go to the field to mend, its text selected so typing replaces it.
    QLineEdit* mend = fromFine ? to_ : from_;
    mend->setFocus(Qt::OtherFocusReason);
    mend->selectAll();
}

SearchRequest CFindMessagesDlg::Request() const {
    SearchRequest r;
    r.text = AnsiText(words_->text());
    r.filter.folderKey = folder_->currentData().toString().toStdString();
    r.filter.contact = AnsiText(contact_->text().trimmed());
    r.filter.from = from_->text().trimmed().toStdString();
    r.filter.to = to_->text().trimmed().toStdString();
    return r;
}

CSearchController::CSearchController(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    box_ = new CSearchBox(frame.LeftPane());
    frame.LeftPane()->SetTopWidget(box_);
    timer_.setSingleShot(true);
    timer_.setInterval(kTypingPauseMs);
    counter_ = std::make_unique<SearchCounter>(frame.ActiveDocument().Path(), this,
                                               [this](const SearchCount& a) { OnCounted(a); });
    frame.RightPane()->SetSearchTurner([this](const PaneSelection& results, int32_t page) {
        turningTo_ = counter_->Turn(results, page);
    });
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty()) return End();
        timer_.start();
    });
    connect(box_, &QLineEdit::returnPressed, this, [this] {
        if (!box_->text().trimmed().isEmpty()) timer_.start(0);
    });
    connect(box_, &CSearchBox::EscapePressed, this, &CSearchController::OnEscape);
    connect(&timer_, &QTimer::timeout, this, [this] {
        SearchRequest r = request_;
        r.text = AnsiText(box_->text());
        Start(r);
    });
    if (QAction* find = frame.CommandAction(res::ID_FIND_MESSAGES)) {
        find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        find->setShortcutContext(Qt::WindowShortcut);
        connect(find, &QAction::triggered, this, &CSearchController::OnFindMessages);
    }
    connect(frame.LeftPane(), &CLeftView::SearchItemSelected, this, [this] {
        if (active_) ShowResults();
    });
    // After the tree and the pane: the item's count follows the refreshed results.
    connect(&frame.Messages(), &MessagesNotifier::MessagesChanged, this,
            &CSearchController::OnMessagesChanged);
}

CSearchController::~CSearchController() = default;

void CSearchController::OnFindMessages() {
    frame_.CheckOutsideChanges();
    CFindMessagesDlg dlg(&frame_, request_);
    if (frame_.GetPrompter().RunDialog(dlg) != QDialog::Accepted) return;
    // The dialog closes only on days that are days: its filter can be used.
    const SearchRequest request = dlg.Request();
    box_->setText(DisplayText(request.text));
    // The keys go on where the words now stand: Escape goes back, typing changes them.
    box_->setFocus(Qt::ShortcutFocusReason);
    Start(request);
}

void CSearchController::Start(const SearchRequest& request) {
    timer_.stop();
    // A database that failed to open has said why at start; there is nothing to search.
    if (const auto& failed = frame_.ActiveDocument().OpenOutcome()) {
        SetStatus(DisplayText(failed->text));
        return;
    }
    request_ = request;
    if (!active_) {
        before_ = frame_.RightPane()->Selection();
        beforePage_ = frame_.RightPane()->State().currentPage;
    }
    active_ = true;
    SetStatus(QStringLiteral("Searching..."));
    // A search only reads (the worker reads what other programs changed beside the index): a
    // write here would tell every other open window that the messages changed.
    waitingFor_ = counter_->Count(request);
    turningTo_ = 0;  // a page of the results before that is still on its way is not shown
}

void CSearchController::OnCounted(const SearchCount& answer) {
    if (answer.turn) {
        if (answer.generation != turningTo_) return;
        if (!answer.ok) return SetStatus(DisplayText(answer.failure));
        frame_.RightPane()->ShowSearchPage(answer.page, answer.firstPage);
        return;
    }
    if (!active_ || answer.generation != waitingFor_) return;
    if (!answer.ok) return ShowFailure(answer.failure);
    failure_.reset();
    prepared_ = answer.prepared;
    ShowResultsStatus(answer.stale);
    frame_.LeftPane()->ShowSearchItem(Title(answer.count));
    frame_.RightPane()->ShowSearchResults(request_, answer.count, answer.firstPage, prepared_);
}

void CSearchController::ShowFailure(const std::string& reason) {
    // The results of the words before are no answer to these: they go, and the item says why
    // (typing goes on, without a box to dismiss).
    failure_ = reason;
    prepared_.reset();
    SetStatus(DisplayText(reason));
    frame_.LeftPane()->ShowSearchItem(Title(0));
    frame_.RightPane()->ShowSearchResults(request_, 0, PageLoad{});
}

QString CSearchController::Title(int32_t count) const {
    return DisplayText(failure_ ? SearchFailureTitle(*failure_)
                                : SearchResultsTitle(std::max(0, count), request_.filter));
}

void CSearchController::ShowResults() {
    if (failure_) return ShowFailure(*failure_);
    PaneSelection sel(request_);
    sel.prepared = prepared_;
    frame_.RightPane()->ShowSelection(sel, false);
    ShowResultsStatus(frame_.RightPane()->Selection().searchStale);
    frame_.LeftPane()->ShowSearchItem(Title(frame_.RightPane()->Selection().searchTotal));
}

void CSearchController::ShowResultsStatus(bool stale) {
    SetStatus(stale ? QString::fromLatin1(kSearchMayBeStale)
                    : DisplayText(SearchFilterNote(request_.filter)));
}

void CSearchController::OnMessagesChanged(MessagesChange change) {
    if (!active_) return;
    CRightView* pane = frame_.RightPane();
    // The pane empties after Delete All or a contact's deletion: the results are counted again.
    if (pane->Selection().mode != ViewMode::Search) {
        if (change == MessagesChange::ContactDeleted || change == MessagesChange::AllDeleted)
            ShowResults();
        return;
    }
    if (failure_) return;  // nothing was found, nor counted again
    ShowResultsStatus(pane->Selection().searchStale);
    frame_.LeftPane()->ShowSearchItem(Title(pane->Selection().searchTotal));
}

void CSearchController::OnEscape() {
    if (!active_ || !HasSearchFilter(request_.filter)) return End();
    // The filters in force go first, and the words are searched in every message.
    SearchRequest words;
    words.text = AnsiText(box_->text());
    Start(words);
}

void CSearchController::End() {
    timer_.stop();
    box_->clear();
    SetStatus(QString());
    if (!active_) return;
    active_ = false;
    waitingFor_ = 0;
    turningTo_ = 0;
    request_ = {};
    prepared_.reset();
    failure_.reset();
    const bool showing = frame_.RightPane()->Selection().mode == ViewMode::Search;
    frame_.LeftPane()->RemoveSearchItem();
    if (!showing) return;
    if (before_.mode == ViewMode::None || !frame_.LeftPane()->SelectSelection(before_)) {
        frame_.RightPane()->ClearPane();
        frame_.RightPane()->SetViewMode(ViewMode::None);
        frame_.LeftPane()->setCurrentItem(nullptr);
        return;
    }
    // Back where the person was reading, not on the folder's first page.
    frame_.RightPane()->TurnToPage(beforePage_);
}

void CSearchController::SetStatus(const QString& text) {
    frame_.StatusMessage()->setText(
        text.isEmpty() ? QString::fromLatin1(res::LoadStringRes(res::IDS_IDLE_MESSAGE)) : text);
}

}  // namespace parvox::ui
