/*
 * Shows the window's prompts with Qt's own dialogs, each run modally so that the caller gets the
 * answer as a return value. The file and folder dialogs share one pattern: set up a QFileDialog,
 * run it, and return the first selected path, or nothing when it was cancelled. Opening a web
 * address is the exception: it is handed to an opener object and may report failure later.
 */
#include "manager/ui/prompter.h"

#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/ui/desktop_opener.h"
#include "platform/file_filter.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace parvox::ui {
namespace {

QString Title() { return QString::fromLatin1(res::LoadStringRes(res::IDS_APP_TITLE)); }

// "Parvox File(*.pvx)" -> "pvx".
QString SuffixOf(const QString& filter) {
    // Only a filter ending in one plain extension matches: "Images (*.png *.jpg)" or "All (*.*)"
    // gives an empty string, and then no extension is appended.
    const auto m = QRegularExpression(QStringLiteral(R"(\(\*\.(\w+)\)\s*$)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Starts the dialog on the entry that shows a file of the folder it opens in (InitialFilterIn):
// a folder of phone backups opens showing them.
void StartOnEntryWithFiles(QFileDialog& dialog) {
    const QStringList entries = dialog.nameFilters();
    std::vector<std::string> names;
    for (const QString& e : entries) names.push_back(e.toStdString());
    const size_t start = InitialFilterIn(names, dialog.directory().absolutePath().toStdString());
    // An index past the end means no entry was picked, and the dialog keeps its current filter.
    if (start < names.size()) dialog.selectNameFilter(entries[static_cast<qsizetype>(start)]);
}

}  // namespace

QtPrompter::QtPrompter() : opener_(std::make_unique<DesktopOpener>()) {}
// Defined here, where DesktopOpener is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
QtPrompter::~QtPrompter() = default;

void QtPrompter::Message(QWidget* parent, const QString& text, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Information ? QMessageBox::Information
                                                 : QMessageBox::Warning,
                    Title(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtPrompter::AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Escape or closing the box counts as No, since No is its only rejecting button.
    return box.exec() == QMessageBox::Yes;
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const QStringList& filters) {
    auto dlg = std::make_unique<QFileDialog>(parent);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setNameFilters(filters);
    // Must follow setNameFilters, because it reads the entries back from the dialog. It may select
    // an entry other than the first.
    StartOnEntryWithFiles(*dlg);
    return dlg;
}

std::optional<QString> QtPrompter::OpenFileName(QWidget* parent, const QStringList& filters) {
    const std::unique_ptr<QFileDialog> dlg = MakeOpenFileDialog(parent, filters);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return std::nullopt;
    return dlg->selectedFiles().first();
}

std::optional<QString> QtPrompter::SaveFileName(QWidget* parent, const QString& defaultName,
                                                const QStringList& filters) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    dlg.selectFile(defaultName);
    // Set by hand for the starting filter, because filterSelected fires only when the user picks
    // another one.
    if (!filters.isEmpty()) dlg.setDefaultSuffix(SuffixOf(filters.first()));
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                     [&dlg](const QString& f) { dlg.setDefaultSuffix(SuffixOf(f)); });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> QtPrompter::FolderName(QWidget* parent, const QString& caption) {
    QFileDialog dlg(parent, caption);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, set just above.
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

int QtPrompter::RunDialog(QDialog& dialog) { return dialog.exec(); }

QAction* QtPrompter::PopupMenu(QMenu& menu, const QPoint& globalPos) {
    return menu.exec(globalPos);
}

void QtPrompter::OpenUrl(const QUrl& url, std::function<void()> notOpened) {
    // The opener is a member rather than a local because notOpened may be called after this
    // function has returned.
    opener_->Open(url, std::move(notOpened));
}

}  // namespace parvox::ui
