// Hands an address to the desktop's opener program (xdg-open) and says when the page was not
// opened: the opener could not be started, or it ended with a failure (no browser, nothing that
// takes the file). Qt's own way only tells whether the opener started, so on a machine without
// a browser nothing at all would show. The opener runs beside the window; its end is seen when
// it comes, from the event loop. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QUrl;

namespace parvox::ui {

// The program that opens an address with the user's preferred application.
inline constexpr const char* kDesktopOpenProgram = "xdg-open";

class DesktopOpener : public QObject {
    Q_OBJECT
public:
    explicit DesktopOpener(QString program = QString::fromLatin1(kDesktopOpenProgram),
                           QObject* parent = nullptr);
    // An opener still running when the window closes is ended; what it started (the browser)
    // goes on.
    ~DesktopOpener() override;
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Runs the program with the address as its one argument; notOpened (may be empty) is called
    // once, from the event loop, when the program cannot start or ends with a failure.
    void Open(const QUrl& url, std::function<void()> notOpened);
    // How many openers have not ended yet.
    int Running() const;

private:
    QString program_;
};

}  // namespace parvox::ui
