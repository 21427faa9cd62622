#include "mobile/ui/prompter.h"

#include "mobile/resources/resource.h"
#include "mobile/resources/strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace parvox::mobile {

namespace {

QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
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

std::optional<QString> RunFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(Owner(), request.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(NameFiltersFromPlatform(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty()) dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

QStringList NameFiltersFromPlatform(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty()) names << parts[i];
    return names;
}

void QtPrompter::Message(const QString& text, MessageIcon icon) {
    QMessageBox box(QtIcon(icon), Caption(), text, QMessageBox::Ok, Owner());
    box.raise();
    box.activateWindow();
    box.exec();
}

bool QtPrompter::ConfirmOkCancel(const QString& text) {
    QMessageBox box(QMessageBox::Question, Caption(), text, QMessageBox::Ok | QMessageBox::Cancel,
                    Owner());
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtPrompter::SaveFileName(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QString> QtPrompter::OpenFileName(const FileRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

}  // namespace parvox::mobile
