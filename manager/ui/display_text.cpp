/*
 * Converts text between the code page's bytes, Qt strings and file system bytes. File names go
 * through QFile's encoding, not the code page, so FileSystemPath and AnsiText are not
 * interchangeable.
 */
#include "manager/ui/display_text.h"

#include "platform/codepage.h"
#include "platform/file_filter.h"

#include <QFile>

namespace parvox::ui {

QString DisplayText(std::string_view ansi) {
    return QString::fromStdU16String(AnsiToWide(ansi));
}

std::string AnsiText(const QString& text) { return WideToAnsi(text.toStdU16String()); }

std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList QtFilters(std::string_view mfc) {
    QStringList out;
    for (const std::string& entry : FileDialogFilters(mfc)) out << QString::fromUtf8(entry);
    return out;
}

}  // namespace parvox::ui
