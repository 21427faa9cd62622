// Renders the main window over a database into one PNG: the conversation tab and the list tab
// of a contact's messages side by side. Usage: parvox_manager_screenshot DB OUT.png [CONTACT]
#include "manager/database/document.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_list.h"
#include "manager/ui/right_view.h"
#include "tools/unattended_window.h"

#include <QApplication>
#include <QPainter>
#include <QTabBar>
#include <QTreeWidget>

#include <iostream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: parvox_manager_screenshot DB OUT.png [CONTACT-PREFIX]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    parvox::test::UnattendedWindow window(argv[1]);
    if (!window.Start(880, 560)) return 1;
    parvox::ui::CMainFrame* frame = window.Frame();

    // The contact with the most messages on its first page, unless one is named.
    parvox::ui::CLeftView* tree = frame->LeftPane();
    QTreeWidgetItem* contacts = tree->ContactsItem();
    QTreeWidgetItem* best = nullptr;
    int bestRows = -1;
    for (int i = 0; contacts && i < contacts->childCount(); ++i) {
        QTreeWidgetItem* c = contacts->child(i);
        if (argc > 3 && !c->text(0).startsWith(QString::fromLocal8Bit(argv[3]))) continue;
        tree->setCurrentItem(c);
        const int rows = frame->RightPane()->State().pageCount > 1
                             ? 50
                             : frame->RightPane()->ListPage()->Rows().rowCount();
        if (rows > bestRows) {
            bestRows = rows;
            best = c;
        }
    }
    if (best) tree->setCurrentItem(best);
    tree->scrollToItem(best);
    QImage shots[2];
    for (int tab : {0, 1}) {
        frame->RightPane()->Tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        shots[tab] = frame->grab().toImage();
    }
    const int gap = 16;
    QImage out(shots[0].width() * 2 + gap, shots[0].height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, shots[0]);
    p.drawImage(shots[0].width() + gap, 0, shots[1]);
    p.end();
    if (!out.save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
