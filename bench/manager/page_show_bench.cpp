// How long the PC window takes to show a page of messages with long texts without spaces: the
// folder's selection in the tree until the conversation page is laid out and the window drawn,
// the list tab drawn, and the edit dialog of the first message opened and drawn. Medians of
// three runs on Qt's offscreen platform (QT_QPA_PLATFORM overrides it).
//
//   parvox_page_show_bench [MESSAGES [CHARACTERS]]   (default: 50 messages of 1 MiB)

#include "manager/database/document.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_list.h"
#include "manager/ui/message_view.h"
#include "manager/ui/right_view.h"
#include "manager/ui/zorbel_app.h"
#include "tests/support/long_messages.h"
#include "tests/support/temp_dir.h"
#include "tools/silent_prompter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabBar>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 50;
    const int64_t characters = argc > 2 ? std::atoll(argv[2]) : int64_t(1) << 20;

    parvox::test::TempDir dir;
    const std::string dbPath = dir.File("db.smsdb");
    {
        parvox::CZorbelDoc doc(dbPath);
        const std::string sql = parvox::test::LongMessagesSql(messages, characters);
        if (sqlite3_exec(doc.Db().connection, sql.c_str(), nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            std::cerr << "cannot insert the messages\n";
            return 1;
        }
    }
    std::printf("%d messages of %lld characters without spaces, window 900 x 600\n", messages,
                static_cast<long long>(characters));

    parvox::test::SilentPrompter prompter;
    parvox::ui::ManagerOptions options;
    options.dbPath = dbPath;
    parvox::ui::CZorbelApp app(options, prompter, {});
    if (!app.InitInstance()) return 1;
    parvox::ui::CMainFrame* frame = app.MainFrame();
    frame->resize(900, 600);
    QApplication::processEvents();
    parvox::ui::CLeftView* tree = frame->LeftPane();
    parvox::ui::CRightView* pane = frame->RightPane();

    std::vector<double> query, page, list, edit;
    for (int run = 0; run < 3; ++run) {
        pane->Tabs()->setCurrentIndex(0);
        tree->setCurrentItem(tree->FoldersItem()->child(0));  // Drafts: an empty page
        QApplication::processEvents();
        query.push_back(Ms([&] {
            parvox::PaneSelection inbox{parvox::ViewMode::Folder, {}, "Inbox%"};
            (void)parvox::LoadPage(app.Document()->Db(), inbox, parvox::PageState{1, 1});
        }));
        page.push_back(Ms([&] {
            tree->setCurrentItem(tree->FoldersItem()->child(1));  // Inbox
            // The whole document laid out, and the window drawn.
            pane->ConversationPage()->Edit()->document()->documentLayout()->documentSize();
            QApplication::processEvents();
            (void)frame->grab();
        }));
        list.push_back(Ms([&] {
            pane->Tabs()->setCurrentIndex(1);
            QApplication::processEvents();
            (void)frame->grab();
        }));
        edit.push_back(Ms([&] {
            parvox::ui::CMessageEditDlg dlg(*frame, pane->ListPage()->Rows().Message(0),
                                            pane->ListPage());
            dlg.show();
            QApplication::processEvents();
            (void)dlg.grab();
        }));
    }
    std::printf("the page's messages from the database:  %8.1f ms\n", Median(query));
    std::printf("show the page (select, lay out, draw):  %8.1f ms\n", Median(page));
    std::printf("show the list tab (draw):               %8.1f ms\n", Median(list));
    std::printf("open and draw the edit dialog:          %8.1f ms\n", Median(edit));
    std::printf("conversation document: %d characters\n",
                pane->ConversationPage()->Edit()->document()->characterCount());
    return 0;
}
