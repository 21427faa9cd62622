// A Prompter answered from a script: file dialogs and confirmations take their answers from
// queues, messages are recorded with their icon and with what the progress dialog showed at that
// moment. GUI thread only (the worker's messages arrive through the GUI thread).
#pragma once

#include "mobile/ui/progress_dialog.h"
#include "mobile/ui/prompter.h"

#include <QApplication>

#include <deque>
#include <optional>
#include <vector>

namespace parvox::test {

struct ShownMessage {
    QString text;
    mobile::MessageIcon icon;
    // -1 when no progress dialog was open, else its done flag as the message appeared.
    int doneFlagSeen = -1;
};

// The progress dialog on screen, or null.
inline mobile::CProgressDialog* OpenProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<mobile::CProgressDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class ScriptedPrompter : public mobile::Prompter {
public:
    void Message(const QString& text, mobile::MessageIcon icon) override {
        const mobile::CProgressDialog* dialog = OpenProgressDialog();
        messages.push_back({text, icon, dialog ? (dialog->WorkerDone() ? 1 : 0) : -1});
    }
    bool ConfirmOkCancel(const QString& text) override {
        questions.push_back(text);
        const bool answer = confirmAnswers.empty() ? false : confirmAnswers.front();
        if (!confirmAnswers.empty()) confirmAnswers.pop_front();
        return answer;
    }
    std::optional<QString> SaveFileName(const mobile::FileRequest& request) override {
        return Answer(request);
    }
    std::optional<QString> OpenFileName(const mobile::FileRequest& request) override {
        return Answer(request);
    }

    std::deque<std::optional<QString>> fileAnswers;  // none: the dialog is cancelled
    std::deque<bool> confirmAnswers;
    std::vector<mobile::FileRequest> fileRequests;
    std::vector<QString> questions;
    std::vector<ShownMessage> messages;

private:
    std::optional<QString> Answer(const mobile::FileRequest& request) {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        std::optional<QString> a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};

}  // namespace parvox::test
