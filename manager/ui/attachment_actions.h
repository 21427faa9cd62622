// The commands on an MMS's attachments: open one with the desktop's viewer, save one under a
// name the user chooses, save all of a message's into a folder the user chooses. The bytes are
// written by the task runner (RunInWindow) with a progress dialog for long ones; failures are
// said in a box, successes in the status bar.
//
// Opening hands the viewer a private copy: a folder only this user may enter (0700), made at
// the first opening and removed with everything in it when this object goes (at the program's
// end), holding a file per opening (0600) under the part's safe name. GUI thread only.
#pragma once

#include "manager/database/mms_parts.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace parvox::ui {

class CMainFrame;

class CAttachmentActions {
public:
    explicit CAttachmentActions(CMainFrame& frame);
    ~CAttachmentActions();
    CAttachmentActions(const CAttachmentActions&) = delete;
    CAttachmentActions& operator=(const CAttachmentActions&) = delete;

    void Open(QWidget* parent, const MmsPart& part);
    void SaveAs(QWidget* parent, const MmsPart& part);
    void SaveAll(QWidget* parent, const std::vector<MmsPart>& attachments);

    // The folder of the private copies; empty before the first opening.
    QString PrivateFolder() const;

private:
    // The private folder, made when first asked for; nothing when it cannot be made.
    std::optional<QString> EnsurePrivateFolder();

    CMainFrame& frame_;
    std::unique_ptr<QTemporaryDir> copies_;
};

}  // namespace parvox::ui
