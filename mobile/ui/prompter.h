// Every message box, confirmation and file dialog of the phone program goes through a Prompter,
// so tests answer them from a script. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;

namespace parvox::mobile {

enum class MessageIcon { Information, Exclamation, Question };

struct FileRequest {
    QString title;
    QString defaultName;    // file name offered; empty for none
    QString filter;         // the platform's syntax: "Description|pattern|..."
    QString defaultSuffix;  // added when the chosen name has no extension
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal message with an OK button, the program title as caption and `icon`.
    virtual void Message(const QString& text, MessageIcon icon) = 0;
    // A question with OK and Cancel and the question icon; true for OK.
    virtual bool ConfirmOkCancel(const QString& text) = 0;
    // The save dialog (read-only box hidden, asks before replacing a file) and the open dialog;
    // the full path, or none when the user did not confirm.
    virtual std::optional<QString> SaveFileName(const FileRequest& request) = 0;
    virtual std::optional<QString> OpenFileName(const FileRequest& request) = 0;
};

// Qt's message boxes and file dialogs, on top of whatever modal window is open.
class QtPrompter : public Prompter {
public:
    void Message(const QString& text, MessageIcon icon) override;
    bool ConfirmOkCancel(const QString& text) override;
    std::optional<QString> SaveFileName(const FileRequest& request) override;
    std::optional<QString> OpenFileName(const FileRequest& request) override;
};

// The save or open dialog as QtPrompter runs it, over the open modal window. Tests look at it
// without running it.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileRequest& request, bool save);

// A message box as QtPrompter runs it: the program's title, over the open modal window or else
// over the phone's window; OK, or OK and Cancel for a question. Tests look at it without
// running it.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, MessageIcon icon, bool okCancel);

// "Desc(*.a)|*.a|Desc(*.b)|*.b|" -> the name filters Qt shows ("Desc(*.a)", "Desc(*.b)"),
// each pattern shown once (FileDialogFilters).
QStringList NameFiltersFromPlatform(const QString& filter);

}  // namespace parvox::mobile
