// A Prompter for programs that drive the window unattended (screenshots, benchmarks): nothing
// modal appears; messages go to standard error, questions get the cautious answer.
#pragma once

#include "manager/ui/prompter.h"

#include <iostream>

namespace parvox::test {

class SilentPrompter : public ui::Prompter {
public:
    void Message(QWidget*, const QString& text, ui::BoxIcon) override {
        std::cerr << text.toStdString() << "\n";
    }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    std::optional<QString> OpenFileName(QWidget*, const QStringList&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const QString&, const QStringList&) override {
        return {};
    }
    std::optional<QString> FolderName(QWidget*, const QString&) override { return {}; }
    int RunDialog(QDialog&) override { return 0; }
    QAction* PopupMenu(QMenu&, const QPoint&) override { return nullptr; }
    void OpenUrl(const QUrl&, std::function<void()>) override {}
};

}  // namespace parvox::test
