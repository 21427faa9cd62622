// Long commands (import, export) without a frozen window: the engine runs on the task runner's
// worker thread while the window's thread keeps its event loop, so the window repaints and
// moves; user input is held back so no other command starts, and a modal progress dialog
// appears once the command has run longer than the frame's delay. The outcome comes back to
// the window's thread, which the call returns on.
//
// The database connection is the worker's while it runs: the window reads nothing of it then.
// Input that would reach a command is swallowed here, the one place; the frame refuses the
// outside-change check (window activation) and closing while Busy(). The window's paint
// handlers draw only what the widgets already hold. GUI thread only.
#pragma once

#include "manager/database/outcome.h"
#include "tasks/task_progress.h"

#include <QString>

#include <functional>

namespace parvox::ui {

class CMainFrame;

// With `cancellable`, the progress dialog has a Cancel button (Escape too) that asks the work to
// stop (TaskProgress::RequestStop); the dialog is the one thing input reaches meanwhile.
Outcome RunInWindow(CMainFrame& frame, const QString& label,
                    std::function<Outcome(TaskProgress&)> work, bool cancellable = false);

}  // namespace parvox::ui
