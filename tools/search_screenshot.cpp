// Renders the main window showing a search into one PNG: the words typed into the search box,
// the "Search results (N)" item selected and the matches marked in the conversation.
// Usage: parvox_search_screenshot DB OUT.png WORDS
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/right_view.h"
#include "manager/ui/search_box.h"
#include "manager/ui/zorbel_app.h"
#include "tools/silent_prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>

#include <iostream>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: parvox_search_screenshot DB OUT.png WORDS\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    parvox::test::SilentPrompter prompter;
    parvox::ui::ManagerOptions options;
    options.dbPath = argv[1];
    parvox::ui::CZorbelApp app(options, prompter, {});
    if (!app.InitInstance()) return 1;
    parvox::ui::CMainFrame* frame = app.MainFrame();
    frame->resize(980, 600);
    QApplication::processEvents();

    parvox::ui::CSearchController* search = frame->Search();
    search->Box()->setFocus();
    search->Box()->setText(QString::fromLocal8Bit(argv[3]));
    emit search->Box()->textEdited(search->Box()->text());
    QElapsedTimer waited;
    waited.start();
    while (!frame->LeftPane()->SearchItem() && waited.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    QApplication::processEvents();
    if (!frame->LeftPane()->SearchItem()) {
        std::cerr << "the search found nothing in time\n";
        return 1;
    }
    const QImage shot = frame->grab().toImage();
    if (!shot.save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
