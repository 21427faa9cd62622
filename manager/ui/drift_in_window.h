// The cheap consistency check of the tallies and the search index (manager/database/drift.h)
// in the window, at open and after another program's change: what drifted is rebuilt on the
// task runner's worker under the progress dialog and the status bar says so; a file that
// cannot be written is left as it is and a box says what is off. GUI thread only; not while a
// long command runs (the connection is the command's then).
#pragma once

namespace parvox::ui {

class CMainFrame;

enum class DriftInWindow {
    None,      // nothing drifted (or the counts could not be read)
    Repaired,  // rebuilt; the status bar says what
    Told,      // the file cannot be written: a box said what is off
    Failed,    // the rebuild failed (the file busy, a disk full): a box said why
};

DriftInWindow RepairDriftInWindow(CMainFrame& frame);

}  // namespace parvox::ui
