// The one conversion between the code page's bytes (database texts, engine outcomes) and the
// window's text, and the file-dialog filters in Qt's form.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace parvox::ui {

// Code-page bytes to display text; never fails (unmappable bytes become substitutes).
QString DisplayText(std::string_view ansi);
// Display text to code-page bytes (unrepresentable characters become the code page's
// substitute).
std::string AnsiText(const QString& text);

// A file name as the engines take it (the file system's bytes).
std::string FileSystemPath(const QString& path);

// "Parvox File(*.pvx)|*.pvx|Text File(*.txt)|*.txt|" -> {"Parvox File(*.pvx)", ...}: the
// entries of the dialog's file-type list, each pattern shown once (FileDialogFilters).
QStringList QtFilters(std::string_view mfcFilter);

}  // namespace parvox::ui
