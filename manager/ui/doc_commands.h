// The document's database-wide commands in the window: Import, Export, Delete All Messages,
// and Export to / Import Android XML. The engines do the work on the task runner's worker,
// under the progress dialog (run_in_window.h); this asks for files and confirmation, shows the outcomes and tells the
// panes what changed. GUI thread only.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"

#include <QObject>

#include <functional>
#include <string>

namespace parvox::ui {

class CMainFrame;

// The file dialogs' filters (QtFilters gives the entries shown). Import offers the PC's own
// files first, then the phone's backups (the same format under the phone's extension) and
// every file, so a backup copied from the phone shows in its folder.
inline constexpr const char* kImportFilter =
    "Parvox File(*.pvx)|*.pvx|Phone Backup(*.bak)|*.bak|All Files(*)|*|";
inline constexpr const char* kExportFilter = "Parvox File(*.pvx)|*.pvx|Text File(*.txt)|*.txt|";
inline constexpr const char* kAndroidXmlFilter = "Android SMS Backup(*.xml)|*.xml|";
inline constexpr const char* kAndroidXmlImportFilter =
    "Android SMS Backup(*.xml)|*.xml|All Files(*)|*|";

// The import's box: its first line the import's own message ("Import Succeeded." or the failure),
// the counts of a success (added, already stored, skipped...) on a second line, so that a file
// imported twice reads differently from a file imported once.
std::string ImportBoxText(const Outcome& outcome);

class CZorbelDocCommands : public QObject {
    Q_OBJECT
public:
    explicit CZorbelDocCommands(CMainFrame& frame);

    void OnFileImport();
    void OnFileExport();
    void OnDeleteAllMessages();
    void OnFileExportAndroidXml();
    void OnFileImportAndroidXml();
    // Import of a file chosen outside the window (the command line, a file manager): the
    // Android XML import for a *.xml name, else Import, without asking for the file.
    void ImportFile(const std::string& path);

private:
    // An engine run over the chosen file: import or export.
    using EngineFn = std::function<Outcome(CSqliteDb&, const std::string&, const ProgressFn&)>;
    // Asks for the file, runs the engine with the progress dialog, rebuilds the tree after a
    // whole file went in and shows the outcome: what Import does, for any import engine.
    void RunImport(const char* filter, const EngineFn& import);
    // Runs the engine on that file as Import does once the file is chosen.
    void ImportPath(const std::string& path, const EngineFn& import);
    // Asks for the file (a default name with that extension), runs the engine with the progress
    // dialog and shows the outcome: what Export does.
    void RunExport(const char* filter, const char* extension, const EngineFn& exportTo);

    CMainFrame& frame_;
};

}  // namespace parvox::ui
