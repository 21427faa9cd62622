// The document's three database-wide commands in the window: Import (32774), Export (32775)
// and Delete All Messages (32792). The engines do the work; this asks for files and
// confirmation, shows the outcomes and refreshes the panes. GUI thread only.
#pragma once

#include <QObject>

namespace parvox::ui {

class CMainFrame;

inline constexpr const char* kImportFilter = "Parvox File(*.pvx)|*.pvx|";
inline constexpr const char* kExportFilter = "Parvox File(*.pvx)|*.pvx|Text File(*.txt)|*.txt|";

class CZorbelDocCommands : public QObject {
    Q_OBJECT
public:
    explicit CZorbelDocCommands(CMainFrame& frame);

    void OnFileImport();
    void OnFileExport();
    void OnDeleteAllMessages();

private:
    CMainFrame& frame_;
};

}  // namespace parvox::ui
