/*
 * Looks for drift in the active document's database and, where the file can be written, runs the
 * repair through RunInWindow. The return value tells the caller which way it went, and every way
 * but None has already been told to the user.
 */
#include "manager/ui/drift_in_window.h"

#include "manager/database/document.h"
#include "manager/database/drift.h"
#include "manager/ui/display_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"
#include "manager/ui/run_in_window.h"

#include <QLabel>

namespace parvox::ui {

DriftInWindow RepairDriftInWindow(CMainFrame& frame) {
    CZorbelDoc& doc = frame.ActiveDocument();
    const std::optional<Drift> drift = FindDrift(doc.Db());
    if (!drift || !drift->Any()) return DriftInWindow::None;
    if (!CanWriteDatabase(doc.Db())) {
        frame.GetPrompter().Message(&frame, DisplayText(UnrepairableNotice(doc.Path(), *drift)),
                                    BoxIcon::Exclamation);
        return DriftInWindow::Told;
    }
    frame.show();  // at open the progress dialog needs its window
    const Outcome outcome =
        RunInWindow(frame, QString::fromLatin1(kRepairingLabel) + QStringLiteral("..."),
                    [&](TaskProgress& progress) {
                        // An empty result of RepairDrift means success and becomes the notice
                        // here, built from the drift that was found before the repair.
                        return RepairDrift(doc.Db(), *drift, progress.Reporter())
                            .value_or(Outcome{RepairedNotice(*drift), false});
                    });
    if (outcome.error) {
        frame.GetPrompter().Message(&frame, DisplayText(outcome.text), BoxIcon::Exclamation);
        return DriftInWindow::Failed;
    }
    frame.StatusMessage()->setText(DisplayText(outcome.text));
    return DriftInWindow::Repaired;
}

}  // namespace parvox::ui
