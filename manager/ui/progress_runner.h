// Long commands (import, export) without a frozen window: while the engine runs, the window
// keeps repainting, user input is held back so no other command starts, and a modal progress
// dialog appears once the command has run longer than the frame's delay. GUI thread only.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"

#include <QString>

#include <functional>

namespace parvox::ui {

class CMainFrame;

Outcome RunWithProgress(CMainFrame& frame, const QString& label,
                        const std::function<Outcome(const ProgressFn&)>& work);

}  // namespace parvox::ui
