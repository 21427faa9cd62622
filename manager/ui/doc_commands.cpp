#include "manager/ui/doc_commands.h"

#include "manager/database/document.h"
#include "manager/database/export.h"
#include "manager/database/export_name.h"
#include "manager/database/import.h"
#include "manager/ui/display_text.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/progress_runner.h"
#include "manager/ui/prompter.h"
#include "manager/ui/right_view.h"
#include "manager/ui/warning_dialog.h"

#include <ctime>

namespace parvox::ui {

CZorbelDocCommands::CZorbelDocCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {}

void CZorbelDocCommands::OnFileImport() {
    if (frame_.Busy()) return;
    Prompter& prompter = frame_.GetPrompter();
    const auto file = prompter.OpenFileName(&frame_, QtFilters(kImportFilter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome =
        RunWithProgress(frame_, QStringLiteral("Importing messages..."),
                        [&](const ProgressFn& progress) {
                            return ImportTransferFile(db, path, progress);
                        });
    // The tree is rebuilt only after a whole file went in; the pane keeps its page.
    if (!outcome.error) frame_.LeftPane()->FillTree();
    // Every message of the import, success included, carries the exclamation icon.
    prompter.Message(&frame_, DisplayText(outcome.text), BoxIcon::Exclamation);
}

void CZorbelDocCommands::OnFileExport() {
    if (frame_.Busy()) return;
    Prompter& prompter = frame_.GetPrompter();
    const QString name = QString::fromStdString(DefaultExportName(std::time(nullptr)));
    const auto file = prompter.SaveFileName(&frame_, name, QtFilters(kExportFilter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome =
        RunWithProgress(frame_, QStringLiteral("Exporting messages..."),
                        [&](const ProgressFn& progress) {
                            return ExportDatabase(db, path, progress);
                        });
    prompter.Message(&frame_, DisplayText(outcome.text),
                     outcome.error ? BoxIcon::Exclamation : BoxIcon::Information);
}

void CZorbelDocCommands::OnDeleteAllMessages() {
    if (frame_.Busy()) return;
    Prompter& prompter = frame_.GetPrompter();
    CDeleteAllMessagesDlg dlg(&frame_);
    if (prompter.RunDialog(dlg) != QDialog::Accepted) return;
    for (const Outcome& o : DeleteAllMessages(frame_.ActiveDocument().Db()))
        prompter.Message(&frame_, DisplayText(o.text), BoxIcon::Exclamation);
    frame_.LeftPane()->FillTree();
    frame_.RightPane()->ClearPane();
}

}  // namespace parvox::ui
