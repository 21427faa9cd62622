/*
 * Runs the import, export and delete-all commands on the active document's database. The menu
 * handlers pair a file filter with an engine function and pass both to RunImport or RunExport,
 * which ask for a file; imports then meet in ImportPath, which ImportFile reaches with a path
 * already known. The engines work inside RunInWindow with a progress reporter, and the Outcome
 * they return is shown in a box, except that a successful delete-all says nothing. Commands that
 * change messages also notify frame_.Messages().
 */
#include "manager/ui/doc_commands.h"

#include "manager/database/delete_all.h"
#include "manager/database/document.h"
#include "manager/database/export.h"
#include "manager/database/export_name.h"
#include "manager/database/import.h"
#include "manager/database/strings.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/summary.h"
#include "manager/ui/display_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/messages_changed.h"
#include "manager/ui/run_in_window.h"
#include "manager/ui/prompter.h"
#include "manager/ui/warning_dialog.h"

#include <ctime>
#include <string_view>

namespace parvox::ui {

// The frame is also the QObject parent, so it deletes this object and frame_ stays usable for the
// object's life.
CZorbelDocCommands::CZorbelDocCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {}

namespace {

// With the counts the XML import's summary has of its own.
Outcome ImportTransfer(CSqliteDb& db, const std::string& path, const ProgressFn& p) {
    ImportTally tally;
    Outcome outcome = ImportTransferFile(db, path, p, &tally);
    // The same summary as parvox import: the counts, then what the messages added left out.
    if (!outcome.error)
        outcome.text = ImportSucceededSummary(tally.added, tally.stored) + UnreadPiecesNote(tally);
    return outcome;
}

Outcome ImportXml(CSqliteDb& db, const std::string& path, const ProgressFn& p) {
    return ImportAndroidXml(db, path, {}, p);
}

}  // namespace

std::string ImportBoxText(const Outcome& outcome) {
    // The summary begins with the success message as its first sentence.
    const std::string_view first = strings::kIds103ImportSucceeded;
    std::string text = outcome.text;
    // The strict size test keeps the index after the message in range. Only the one space that
    // follows the success message becomes a line break, so the counts start on a second line; an
    // error or any other text passes unchanged.
    if (!outcome.error && text.size() > first.size() && text.compare(0, first.size(), first) == 0 &&
        text[first.size()] == ' ')
        text[first.size()] = '\n';
    return text;
}

void CZorbelDocCommands::OnFileImport() { RunImport(kImportFilter, ImportTransfer); }

void CZorbelDocCommands::OnFileImportAndroidXml() { RunImport(kAndroidXmlImportFilter, ImportXml); }

void CZorbelDocCommands::ImportFile(const std::string& path) {
    // Returns without a message while the frame is busy, so a second task is not started over a
    // running one.
    if (frame_.Busy()) return;
    // The path's name alone picks the engine here; the contents are not looked at.
    ImportPath(path, IsAndroidXmlName(path) ? EngineFn(ImportXml) : EngineFn(ImportTransfer));
}

void CZorbelDocCommands::RunImport(const char* filter, const EngineFn& import) {
    const auto file = frame_.GetPrompter().OpenFileName(&frame_, QtFilters(filter));
    // A cancelled dialog gives no value, and nothing is imported or reported.
    if (!file) return;
    ImportPath(FileSystemPath(*file), import);
}

void CZorbelDocCommands::ImportPath(const std::string& path, const EngineFn& import) {
    Prompter& prompter = frame_.GetPrompter();
    CSqliteDb& db = frame_.ActiveDocument().Db();
    // The lambda borrows db, path and import by reference, so the call has to finish before this
    // method returns; the code below relies on that by reading the outcome at once.
    const Outcome outcome =
        RunInWindow(frame_, QStringLiteral("Importing messages..."),
                    [&](TaskProgress& progress) { return import(db, path, progress.Reporter()); });
    // Only after a whole file went in: the tree is rebuilt and the pane shows the new count.
    if (!outcome.error) frame_.Messages().Notify(MessagesChange::Imported);
    // Every message of the import, success included, carries the exclamation icon.
    prompter.Message(&frame_, DisplayText(ImportBoxText(outcome)), BoxIcon::Exclamation);
}

void CZorbelDocCommands::OnFileExport() {
    // The empty extension leaves the suggested name as DefaultExportName makes it; the XML export
    // adds ".xml" instead.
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
    Prompter& prompter = frame_.GetPrompter();
    // Only a suggestion built from the current time: the path used below is the one the dialog
    // returns.
    const QString name =
        QString::fromStdString(DefaultExportName(std::time(nullptr)) + extension);
    const auto file = prompter.SaveFileName(&frame_, name, QtFilters(filter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome = RunInWindow(
        frame_, QStringLiteral("Exporting messages..."),
        [&](TaskProgress& progress) { return exportTo(db, path, progress.Reporter()); });
    // Shown on success too, with the icon telling the two apart. No change is notified, since this
    // method treats an export as only reading the messages.
    prompter.Message(&frame_, DisplayText(outcome.text),
                     outcome.error ? BoxIcon::Exclamation : BoxIcon::Information);
}

void CZorbelDocCommands::OnDeleteAllMessages() {
    Prompter& prompter = frame_.GetPrompter();
    CDeleteAllMessagesDlg dlg(&frame_);
    // Anything but an accepted warning ends the command before the database is touched.
    if (prompter.RunDialog(dlg) != QDialog::Accepted) return;
    // On the worker, under the progress dialog: a million messages take a while to free.
    CSqliteDb& db = frame_.ActiveDocument().Db();
    const Outcome outcome = RunInWindow(
        frame_, QString::fromLatin1(kDeletingAllLabel) + QStringLiteral("..."),
        [&](TaskProgress& progress) {
            const Outcomes failure = DeleteAllMessages(db, nullptr, progress.Reporter());
            // An empty list means success and becomes a default Outcome; otherwise only the first
            // entry is passed on to be shown.
            return failure.empty() ? Outcome{} : failure.front();
        });
    if (outcome.error) prompter.Message(&frame_, DisplayText(outcome.text), BoxIcon::Exclamation);
    // Sent after a failure as well, unlike the import's notice, and only once the error box has
    // been shown.
    frame_.Messages().Notify(MessagesChange::AllDeleted);
}

}  // namespace parvox::ui
