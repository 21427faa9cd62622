#include "manager/ui/display_text.h"

#include "platform/codepage.h"

#include <QFile>

namespace parvox::ui {

QString DisplayText(std::string_view ansi) {
    return QString::fromStdU16String(AnsiToWide(ansi));
}

std::string AnsiText(const QString& text) { return WideToAnsi(text.toStdU16String()); }

std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList QtFilters(std::string_view mfc) {
    QStringList out;
    const QStringList parts = QString::fromUtf8(mfc.data(), qsizetype(mfc.size())).split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}

}  // namespace parvox::ui
