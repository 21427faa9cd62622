// A Prompter whose answers the test scripts in advance and which records everything shown.
// An unscripted question fails the test and gets the cautious answer (No, Cancel, nothing).
#pragma once

#include "manager/ui/prompter.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace parvox::test {

struct ShownMessage {
    QString text;
    ui::BoxIcon icon;
};

struct SeenMenu {
    QStringList texts;
    std::vector<bool> enabled;
    bool Enabled(const QString& text) const {
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i] == text) return enabled[static_cast<size_t>(i)];
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return false;
    }
};

class ScriptedPrompter : public ui::Prompter {
public:
    std::vector<ShownMessage> messages;
    QStringList questions;
    std::deque<bool> answers;
    std::deque<std::optional<QString>> files;
    QStringList lastFilters;
    QString lastDefaultName;
    std::deque<std::optional<QString>> folders;  // the folder dialog's answers
    QString lastFolderCaption;
    // Each scripted dialog gets the real dialog, may read and change it, and returns its result.
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::vector<SeenMenu> menus;
    std::deque<QString> menuChoices;  // the item text to choose; empty: dismiss the menu
    std::vector<QUrl> urls;
    bool urlsOpen = true;  // whether the desktop opens the addresses handed to it

    void Message(QWidget*, const QString& text, ui::BoxIcon icon) override {
        messages.push_back({text, icon});
    }
    bool AskYesNo(QWidget*, const QString& text) override {
        questions.push_back(text);
        return Next(answers, false, "question");
    }
    std::optional<QString> OpenFileName(QWidget*, const QStringList& filters) override {
        lastFilters = filters;
        return Next(files, std::optional<QString>(), "open file");
    }
    std::optional<QString> SaveFileName(QWidget*, const QString& defaultName,
                                        const QStringList& filters) override {
        lastFilters = filters;
        lastDefaultName = defaultName;
        return Next(files, std::optional<QString>(), "save file");
    }
    std::optional<QString> FolderName(QWidget*, const QString& caption) override {
        lastFolderCaption = caption;
        return Next(folders, std::optional<QString>(), "folder");
    }
    int RunDialog(QDialog& dialog) override {
        auto script = Next(dialogs, std::function<int(QDialog&)>(), "dialog");
        return script ? script(dialog) : QDialog::Rejected;
    }
    QAction* PopupMenu(QMenu& menu, const QPoint&) override {
        SeenMenu seen;
        for (QAction* a : menu.actions()) {
            seen.texts << a->text();
            seen.enabled.push_back(a->isEnabled());
        }
        menus.push_back(seen);
        const QString choice = Next(menuChoices, QString(), "menu");
        for (QAction* a : menu.actions())
            if (!choice.isEmpty() && a->text() == choice) return a;
        return nullptr;
    }
    void OpenUrl(const QUrl& url, std::function<void()> notOpened) override {
        urls.push_back(url);
        if (!urlsOpen && notOpened) notOpened();
    }

    QStringList MessageTexts() const {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }

private:
    template <typename T>
    static T Next(std::deque<T>& queue, T fallback, const char* what) {
        if (queue.empty()) {
            ADD_FAILURE() << "unscripted " << what;
            return fallback;
        }
        // The front is moved into the result before the guard pops it (no local copy, which
        // GCC takes for maybe-uninitialized when T is an optional).
        struct PopFront {
            std::deque<T>& items;
            ~PopFront() { items.pop_front(); }
        } pop{queue};
        return std::move(queue.front());
    }
};

}  // namespace parvox::test
