// Takes the README's pictures of the phone program on Qt's offscreen platform:
//   QT_QPA_PLATFORM=offscreen parvox_mobile_screenshots docs/images
#include "mobile/mapi/emulated_phone.h"
#include "mobile/ui/prompter.h"
#include "mobile/ui/progress_dialog.h"
#include "mobile/ui/quendra_app.h"
#include "mobile/ui/scaling.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

using namespace parvox::mobile;

// Never asked: the pictures open no box.
class SilentPrompter : public Prompter {
public:
    void Message(const QString&, MessageIcon) override {}
    bool ConfirmOkCancel(const QString&) override { return false; }
    std::optional<QString> SaveFileName(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const FileRequest&) override { return std::nullopt; }
};

bool Save(QWidget& widget, const QString& path) {
    // Pending layout and paint events are handled first, so that the picture shows the widget's
    // current state.
    QApplication::processEvents();
    const bool ok = widget.grab().save(path);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted only now because QApplication takes Qt's own options, such as -platform, out of argc
    // and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_mobile_screenshots FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    auto phone = parvox::mapi::EmulatedPhone::InMemory();
    SilentPrompter prompter;
    bool ok = true;

    SetLogicalDpi({96, 96});
    SetScreenSize({240, 320});
    {
        CQuendraApp quendra(*phone, prompter, [] { return int64_t{0}; });
        if (!quendra.InitInstance()) return 1;
        // With &= instead of an early return, a picture that cannot be written does not stop the
        // later ones from being tried, yet the exit code still becomes 1.
        ok &= Save(*quendra.MainFrame(), dir.filePath("mobile-portrait.png"));
        quendra.MainFrame()->Rotate();
        ok &= Save(*quendra.MainFrame(), dir.filePath("mobile-landscape.png"));
    }

    SetScreenSize({240, 320});
    // Declared outside the dialog's block because the dialog is given its address: it must be
    // destroyed after the dialog.
    parvox::TaskProgress progress;
    progress.SetFraction(0.42);
    {
        CProgressDialog dialog(&progress);
        dialog.show();
        // Called directly, since no event loop runs here to wait for a timer tick.
        dialog.OnTimer();
        ok &= Save(dialog, dir.filePath("mobile-progress.png"));
        progress.SetDone();
        dialog.OnTimer();
    }
    return ok ? 0 : 1;
}
