// The search of the window: a box at the top of the tree pane, the Data menu's "Find
// Messages..." (Ctrl+F) dialog with its filters, and the tree's "Search results (N)" item, which
// also names the filters in force (search_title.h). Typing searches after a short pause; the
// count runs on a worker (search_counter.h), so a keystroke never waits for the one before. The
// results show in the message pane like a folder, newest first, with the matched words marked;
// a search that cannot run shows no results and its reason in the item. Escape drops the
// filters first, then goes back to what was shown before, on the page it was on; an empty box
// goes back at once. GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/database/search.h"
#include "manager/ui/messages_changed.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLabel;

namespace parvox::ui {

class CMainFrame;
class SearchCounter;
struct SearchCount;

// The box: Escape ends the search.
class CSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CSearchBox(QWidget* parent);
signals:
    void EscapePressed();
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Find Messages: the words and the filters. OK with a day that is no day keeps the dialog open
// with the reason in red beside that field (which gets the focus), so nothing typed is lost;
// editing the field takes the reason away.
class CFindMessagesDlg : public QDialog {
    Q_OBJECT
public:
    CFindMessagesDlg(QWidget* parent, const SearchRequest& current);
    // What the fields ask for (texts in the code page).
    SearchRequest Request() const;

    QLineEdit* Words() const { return words_; }
    QComboBox* Folder() const { return folder_; }
    QLineEdit* Contact() const { return contact_; }
    QLineEdit* From() const { return from_; }
    QLineEdit* To() const { return to_; }
    // The reasons shown beside the day fields (empty while the field is fine).
    QLabel* FromProblem() const { return fromProblem_; }
    QLabel* ToProblem() const { return toProblem_; }

    // Closes with Accepted only when both days are days (or empty).
    void accept() override;

private:
    QLineEdit* words_;
    QComboBox* folder_;
    QLineEdit* contact_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* fromProblem_;
    QLabel* toProblem_;
};

class CSearchController : public QObject {
    Q_OBJECT
public:
    explicit CSearchController(CMainFrame& frame);
    ~CSearchController() override;

    CSearchBox* Box() const { return box_; }
    // The pause after a keystroke before the search runs.
    void SetDelayMs(int ms) { timer_.setInterval(ms); }
    bool Active() const { return active_; }
    const SearchRequest& Request() const { return request_; }

    // Find Messages: the dialog, then the search it asks for.
    void OnFindMessages();
    // Runs a search now (its count on the worker).
    void Start(const SearchRequest& request);
    // Leaves the results: the box empties, the item goes, the selection before comes back on
    // the page it showed.
    void End();
    // Escape in the box: a search with filters searches its words alone; one without, End.
    void OnEscape();

private:
    void OnCounted(const SearchCount& answer);
    // The search could not run: no results in the pane, the reason in the item.
    void ShowFailure(const std::string& reason);
    // The item's text for the results the pane shows (or the failure).
    QString Title(int32_t count) const;
    void OnMessagesChanged(MessagesChange change);
    void ShowResults();
    // The status bar says whether the results shown may be out of date, else which filters
    // narrow them (the item's name is cut short in a narrow tree).
    void ShowResultsStatus(bool stale);
    void SetStatus(const QString& text);

    CMainFrame& frame_;
    CSearchBox* box_ = nullptr;
    QTimer timer_;
    std::unique_ptr<SearchCounter> counter_;
    uint64_t waitingFor_ = 0;
    uint64_t turningTo_ = 0;  // the page turn whose answer the pane waits for
    SearchRequest request_;
    std::shared_ptr<const PreparedSearch> prepared_;  // the worker's reading of request_
    bool active_ = false;
    std::optional<std::string> failure_;  // why the search in force could not run
    PaneSelection before_;
    int32_t beforePage_ = 0;  // the page before_ showed
};

}  // namespace parvox::ui
