// Every modal thing the PC window asks of the user goes through one Prompter: message boxes,
// questions, file dialogs, the program's own modal dialogs, popup menus and opening web pages.
// The Qt implementation shows them; tests script the answers. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QFileDialog;
class QMenu;
class QPoint;
class QUrl;
class QWidget;

namespace parvox::ui {

class DesktopOpener;

enum class BoxIcon { Exclamation, Information, Question };

class Prompter {
public:
    virtual ~Prompter() = default;
    // A box with an OK button and the program title as caption.
    virtual void Message(QWidget* parent, const QString& text, BoxIcon icon) = 0;
    // A question with Yes and No buttons; true only for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // Open File dialog; nothing when cancelled. filters: Qt filter strings, the first selected.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QStringList& filters) = 0;
    // Save File dialog offering defaultName, appending the chosen filter's extension to a name
    // without one, asking before an existing file is replaced; nothing when cancelled.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& defaultName,
                                                const QStringList& filters) = 0;
    // A folder chosen in a folder dialog with this caption; nothing when cancelled.
    virtual std::optional<QString> FolderName(QWidget* parent, const QString& caption) = 0;
    // Runs one of the program's dialogs modally and returns its result (QDialog::Accepted...).
    virtual int RunDialog(QDialog& dialog) = 0;
    // Tracks a popup menu at a screen position; the chosen action or nullptr.
    virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) = 0;
    // Hands an address to the desktop (browser). notOpened (may be empty) is called, possibly
    // later from the event loop, when nothing opened it.
    virtual void OpenUrl(const QUrl& url, std::function<void()> notOpened) = 0;
};

// The Open File dialog as QtPrompter runs it: existing files only, the filters in their order,
// the first selected. Tests look at it without running it.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QStringList& filters);

// Real message boxes, file dialogs and menus; addresses go to the desktop's opener.
class QtPrompter : public Prompter {
public:
    QtPrompter();
    ~QtPrompter() override;
    QtPrompter(const QtPrompter&) = delete;
    QtPrompter& operator=(const QtPrompter&) = delete;

    void Message(QWidget* parent, const QString& text, BoxIcon icon) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QStringList& filters) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& defaultName,
                                        const QStringList& filters) override;
    std::optional<QString> FolderName(QWidget* parent, const QString& caption) override;
    int RunDialog(QDialog& dialog) override;
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override;
    void OpenUrl(const QUrl& url, std::function<void()> notOpened) override;

private:
    std::unique_ptr<DesktopOpener> opener_;
};

}  // namespace parvox::ui
