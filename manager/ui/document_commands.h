// The documents of the window's File menu: Print... (Ctrl+P, Qt's print dialog, and a print
// preview), Save as PDF... and Save as Web Page... of what the message pane shows (a contact's
// conversation, a folder with its subfolders, or a search's results). Each asks for the days
// (document_dialog.h) and the file, makes the document on the task runner's worker with a
// progress dialog that can cancel it, and says what came of it. GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/formats/document_reader.h"

#include <QObject>

#include <optional>

namespace parvox::ui {

class CMainFrame;

inline constexpr const char* kPdfFilter = "PDF Document(*.pdf)|*.pdf|";
inline constexpr const char* kWebPageFilter = "Web Page(*.html)|*.html|";
// Said when the pane shows nothing to print or save.
inline constexpr const char* kNothingToPrint =
    "Choose a folder, a contact or a search's results first: the document holds what the "
    "message pane shows.";

// The document of what the pane shows; nothing when it shows nothing. A search keeps its
// folder and contact, and its days become the document's.
std::optional<DocumentSelection> DocumentSelectionOf(const PaneSelection& pane);

class CDocumentCommands : public QObject {
    Q_OBJECT
public:
    explicit CDocumentCommands(CMainFrame& frame);

    void OnFilePrint();
    void OnFileSavePdf();
    void OnFileSaveWebPage();

private:
    // The pane's selection with the days the user chose, and the dialog's result (0 when
    // cancelled or when there is nothing to print).
    struct Choice {
        DocumentSelection selection;
        int result = 0;
        int paper = 0;
        std::vector<std::string> names;
        std::string first, last;
    };
    Choice Ask(int purpose);
    void Save(bool pdf);

    CMainFrame& frame_;
};

}  // namespace parvox::ui
