#include "manager/ui/doc_commands.h"

#include "manager/database/document.h"
#include "manager/database/export.h"
#include "manager/database/export_name.h"
#include "manager/database/import.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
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
    RunImport(kImportFilter, [](CSqliteDb& db, const std::string& path, const ProgressFn& p) {
        return ImportTransferFile(db, path, p);
    });
}

void CZorbelDocCommands::OnFileImportAndroidXml() {
    RunImport(kAndroidXmlFilter, [](CSqliteDb& db, const std::string& path, const ProgressFn& p) {
        return ImportAndroidXml(db, path, {}, p);
    });
}

void CZorbelDocCommands::RunImport(const char* filter, const EngineFn& import) {
    if (frame_.Busy()) return;
    Prompter& prompter = frame_.GetPrompter();
    const auto file = prompter.OpenFileName(&frame_, QtFilters(filter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome =
        RunWithProgress(frame_, QStringLiteral("Importing messages..."),
                        [&](const ProgressFn& progress) { return import(db, path, progress); });
    // The tree is rebuilt only after a whole file went in; the pane keeps its page.
    if (!outcome.error) frame_.LeftPane()->FillTree();
    // Every message of the import, success included, carries the exclamation icon.
    prompter.Message(&frame_, DisplayText(outcome.text), BoxIcon::Exclamation);
}

void CZorbelDocCommands::OnFileExport() {
    RunExport(kExportFilter, "", [](CSqliteDb& db, const std::string& path, const ProgressFn& p) {
        return ExportDatabase(db, path, p);
    });
}

void CZorbelDocCommands::OnFileExportAndroidXml() {
    RunExport(kAndroidXmlFilter, ".xml",
              [](CSqliteDb& db, const std::string& path, const ProgressFn& p) {
                  return ExportAndroidXml(db, path, {}, p);
              });
}

void CZorbelDocCommands::RunExport(const char* filter, const char* extension,
                                   const EngineFn& exportTo) {
    if (frame_.Busy()) return;
    Prompter& prompter = frame_.GetPrompter();
    const QString name =
        QString::fromStdString(DefaultExportName(std::time(nullptr)) + extension);
    const auto file = prompter.SaveFileName(&frame_, name, QtFilters(filter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome =
        RunWithProgress(frame_, QStringLiteral("Exporting messages..."),
                        [&](const ProgressFn& progress) { return exportTo(db, path, progress); });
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
