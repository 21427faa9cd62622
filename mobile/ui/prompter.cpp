#include "mobile/ui/prompter.h"

#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"
#include "mobile/ui/device_dialog.h"
#include "platform/file_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace parvox::mobile {

namespace {

// Over the open modal window, else over the phone's own window: never over whatever window
// happens to be active (another program's, or none just after a file dialog closed), which
// would put the box in the middle of the screen.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* phone = ProgramWindow()) return phone;
    return QApplication::activeWindow();
}

// Starts the dialog on the entry that shows a file of the folder it opens in (InitialFilterIn):
// a folder of phone backups opens showing them.
void StartOnEntryWithFiles(QFileDialog& dialog) {
    const QStringList entries = dialog.nameFilters();
    std::vector<std::string> names;
    for (const QString& e : entries) names.push_back(e.toStdString());
    const size_t start = InitialFilterIn(names, dialog.directory().absolutePath().toStdString());
    if (start < names.size()) dialog.selectNameFilter(entries[static_cast<qsizetype>(start)]);
}

QString Caption() { return QString::fromStdString(LoadResourceString(IDS_APP_TITLE)); }

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Exclamation: return QMessageBox::Warning;
        case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> RunFileDialog(const FileRequest& request, bool save) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, save);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first();
}

}  // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(const FileRequest& request, bool save) {
    auto dialog = std::make_unique<QFileDialog>(Owner(), request.title);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setNameFilters(NameFiltersFromPlatform(request.filter));
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty()) dialog->selectFile(request.defaultName);
    if (!save) StartOnEntryWithFiles(*dialog);
    return dialog;
}

QStringList NameFiltersFromPlatform(const QString& filter) {
    QStringList names;
    for (const std::string& entry : FileDialogFilters(filter.toStdString()))
        names << QString::fromStdString(entry);
    return names;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, MessageIcon icon, bool okCancel) {
    return std::make_unique<QMessageBox>(
        QtIcon(icon), Caption(), text,
        okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, Owner());
}

void QtPrompter::Message(const QString& text, MessageIcon icon) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(text, icon, false);
    box->raise();
    box->activateWindow();
    box->exec();
}

bool QtPrompter::ConfirmOkCancel(const QString& text) {
    return MakeMessageBox(text, MessageIcon::Question, true)->exec() == QMessageBox::Ok;
}

std::optional<QString> QtPrompter::SaveFileName(const FileRequest& request) {
    return RunFileDialog(request, true);
}

std::optional<QString> QtPrompter::OpenFileName(const FileRequest& request) {
    return RunFileDialog(request, false);
}

}  // namespace parvox::mobile
