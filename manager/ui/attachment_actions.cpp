/*
 * Runs the open and save commands for message attachments. A command settles on a target folder or
 * file, asks the frame through PickStillCurrent whether the pick still holds, copies the bytes
 * inside RunInWindow with a progress reporter, then tells the user the outcome. The save commands
 * ask for the target first and check the pick afterwards; Open asks the user nothing and checks at
 * the start. Copies made for viewing share one temporary folder, held in copies_, so it lives as
 * long as this object.
 */
#include "manager/ui/attachment_actions.h"

#include "manager/database/document.h"
#include "manager/formats/attachment_saving.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/attachment_rules.h"
#include "manager/ui/display_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"
#include "manager/ui/run_in_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

namespace parvox::ui {

CAttachmentActions::CAttachmentActions(CMainFrame& frame) : frame_(frame) {}
CAttachmentActions::~CAttachmentActions() = default;

QString CAttachmentActions::PrivateFolder() const { return copies_ ? copies_->path() : QString(); }

std::optional<QString> CAttachmentActions::EnsurePrivateFolder() {
    if (!copies_) {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                    QStringLiteral("/parvox-attachments-XXXXXX"));
        if (!made->isValid()) {
            frame_.GetPrompter().Message(&frame_, made->errorString(), BoxIcon::Exclamation);
            return std::nullopt;
        }
        // mkdtemp makes it so already; said here, where it matters.
        QFile::setPermissions(made->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Stored only after isValid() has passed, so a failed attempt leaves copies_ null and the
        // next opening tries again.
        copies_ = std::move(made);
    }
    return copies_->path();
}

void CAttachmentActions::Open(QWidget* parent, const MmsPart& part) {
    if (!frame_.PickStillCurrent(parent)) return;
    const auto folder = EnsurePrivateFolder();
    if (!folder) return;
    SavedAttachment copy;
    const std::string where = FileSystemPath(*folder);
    // The result holds a name beside its outcome, so the whole of it goes to the outer variable
    // and only the outcome to RunInWindow. Both copy and where are captured by reference and must
    // outlive the task.
    RunInWindow(frame_, QString::fromLatin1(res::kOpeningAttachment), [&](TaskProgress& progress) {
        copy = CopyAttachmentPrivately(frame_.ActiveDocument().Db(), part, where,
                                       progress.Reporter());
        return copy.outcome;
    });
    Prompter& prompter = frame_.GetPrompter();
    if (copy.outcome.error)
        return prompter.Message(parent, DisplayText(copy.outcome.text), BoxIcon::Exclamation);
    // The file name is the one the copy reports, not one worked out again from the part;
    // decodeName turns its file system bytes back into Qt text.
    const QString path = QDir(*folder).filePath(QFile::decodeName(QByteArray::fromStdString(copy.name)));
    // The opener may say later, from the event loop, that nothing took the file.
    QPointer<QWidget> guard(parent);
    // Copied into the callback, because part is a reference that may be gone by the time the
    // opener reports.
    const QString name = ShownPartName(part);
    prompter.OpenUrl(QUrl::fromLocalFile(path), [guard, name, &prompter] {
        // The guard turns null when the parent widget is destroyed; there is then no window to
        // show the box over, and the message is dropped.
        if (!guard) return;
        prompter.Message(guard, QString::fromLatin1(res::LoadStringRes(res::IDS_ATTACHMENT_NOT_OPENED))
                                    .arg(name),
                         BoxIcon::Exclamation);
    });
}

void CAttachmentActions::SaveAs(QWidget* parent, const MmsPart& part) {
    Prompter& prompter = frame_.GetPrompter();
    const auto path = prompter.SaveFileName(parent, QString::fromUtf8(SafeAttachmentFileName(part)),
                                            {QString::fromLatin1(res::kAllFilesFilter)});
    if (!path || path->isEmpty()) return;
    // Checked after the dialog, since the pick can change while the user is choosing a name.
    if (!frame_.PickStillCurrent(parent)) return;
    const std::string target = FileSystemPath(*path);
    const Outcome outcome =
        RunInWindow(frame_, QString::fromLatin1(res::kSavingAttachment), [&](TaskProgress& progress) {
            return SaveAttachmentAs(frame_.ActiveDocument().Db(), part, target, progress.Reporter());
        });
    if (outcome.error)
        return prompter.Message(parent, DisplayText(outcome.text), BoxIcon::Exclamation);
    frame_.StatusMessage()->setText(DisplayText(outcome.text));
}

void CAttachmentActions::SaveAll(QWidget* parent, const std::vector<MmsPart>& attachments) {
    // An empty list ends here, before a folder is asked for.
    if (attachments.empty()) return;
    Prompter& prompter = frame_.GetPrompter();
    const auto folder = prompter.FolderName(parent, QString::fromLatin1(res::kSaveAllCaption));
    if (!folder || folder->isEmpty()) return;
    if (!frame_.PickStillCurrent(parent)) return;
    const std::string where = FileSystemPath(*folder);
    const Outcome outcome = RunInWindow(
        frame_, QString::fromLatin1(res::kSavingAttachments), [&](TaskProgress& progress) {
            return SaveAttachmentsIn(frame_.ActiveDocument().Db(), attachments, where,
                                     progress.Reporter())
                .outcome;
        });
    if (outcome.error)
        return prompter.Message(parent, DisplayText(outcome.text), BoxIcon::Exclamation);
    frame_.StatusMessage()->setText(DisplayText(outcome.text));
}

}  // namespace parvox::ui
