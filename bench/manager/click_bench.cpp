// How long a click in the PC window takes on a given database (the million-message one the
// database benchmark leaves in its folder, for example): the biggest folder and the busiest
// contact selected in the tree, then the paging buttons Last, Prev, First and a page in the
// middle chosen in the page list, each from the click until the window has drawn what changed, on
// either tab. Beside each, the engine's share: the same page's data read alone. Wall-clock and
// processor time (of the window's thread), medians of seven runs on Qt's offscreen platform (QT_QPA_PLATFORM overrides it).
//
//   parvox_click_bench DB

#include "manager/database/document.h"
#include "manager/database/pane.h"
#include "manager/database/paging.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/right_view.h"
#include "tools/unattended_window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// The processor time of this thread, in milliseconds: on a machine shared with other work the
// wall-clock time says more about the others than about the click.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Took {
    double wall = 0, cpu = 0;
};

Took Ms(const std::function<void()>& work) {
    QElapsedTimer t;
    const double cpu = ThreadCpuMs();
    t.start();
    work();
    return {static_cast<double>(t.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu};
}

// Medians of the wall-clock and the processor times, each on its own.
Took Median(int runs, const std::function<Took()>& once) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const Took t = once();
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

constexpr int kRuns = 7;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_click_bench DB\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    parvox::test::UnattendedWindow started(argv[1]);
    if (!started.Start(1000, 700)) return 1;
    parvox::ui::CMainFrame* frame = started.Frame();
    parvox::CSqliteDb& db = started.App().Document()->Db();
    parvox::ui::CLeftView* tree = frame->LeftPane();
    parvox::ui::CRightView* pane = frame->RightPane();

    // The biggest folder and the busiest contact, as the tree lists them.
    QTreeWidgetItem* folder = nullptr;
    int most = -1;
    for (int i = 0; i < tree->FoldersItem()->childCount(); ++i) {
        QTreeWidgetItem* item = tree->FoldersItem()->child(i);
        const QString text = item->text(0);
        const int n = text.section(u'(', -1).chopped(1).toInt();
        if (n > most) most = n, folder = item;
    }
    const auto busiest = parvox::SqliteQuery(
        db, "select Addr as a from pvx_link_day where Addr not in (select Address from "
            "pvx_sent_sender) group by Addr order by sum(n) desc limit 1");
    QTreeWidgetItem* contact = nullptr;
    if (busiest && !busiest->empty()) {
        const QString address = QString::fromStdString(parvox::GetText(busiest->front(), "a"));
        for (int i = 0; i < tree->ContactsItem()->childCount() && !contact; ++i)
            if (tree->ContactsItem()->child(i)->text(0).startsWith(address + u'('))
                contact = tree->ContactsItem()->child(i);
    }
    if (!folder || !contact) {
        std::fprintf(stderr, "no folder or contact to select\n");
        return 1;
    }

    // A click: its action, then the events it posted, the window's repaint among them.
    const auto click = [&](const std::function<void()>& action) {
        return Ms([&] {
            action();
            QApplication::processEvents();
        });
    };
    const auto engine = [&] {
        return Ms([&] { (void)parvox::LoadPage(db, pane->Selection(), pane->State()); });
    };
    std::printf("%s: %d pages; window 1000 x 700\n", folder->text(0).toUtf8().constData(),
                (most + parvox::kPageSize - 1) / parvox::kPageSize);
    std::printf("%-54s %21s %21s\n", "click", "window: wall / cpu", "engine: wall / cpu");
    const auto row = [&](const std::string& what, Took window, Took data) {
        std::printf("%-54s %7.1f / %7.1f ms %7.1f / %7.1f ms\n", what.c_str(), window.wall,
                    window.cpu, data.wall, data.cpu);
    };
    for (int tab : {0, 1}) {
        pane->Tabs()->setCurrentIndex(tab);
        const std::string on = tab == 0 ? " (conversation)" : " (list)";
        for (QTreeWidgetItem* item : {folder, contact}) {
            const std::string name = item == folder ? "folder" : "contact";
            Took data;
            const Took select = Median(kRuns, [&] {
                tree->setCurrentItem(tree->FoldersItem());
                QApplication::processEvents();
                const Took t = click([&] { tree->setCurrentItem(item); });
                data = engine();
                return t;
            });
            row("select the " + name + on, select, data);
            using parvox::PagingMove;
            for (const auto& [label, move] :
                 {std::pair{"Last", PagingMove::Last}, std::pair{"Prev", PagingMove::Prev},
                  std::pair{"First", PagingMove::First}}) {
                const Took t = Median(kRuns, [&] {
                    // From where the move does something.
                    if (move == PagingMove::First) pane->Button(PagingMove::Last)->click();
                    if (move == PagingMove::Prev) pane->Button(PagingMove::Last)->click();
                    if (move == PagingMove::Last) pane->Button(PagingMove::First)->click();
                    QApplication::processEvents();
                    const Took ms = click([&] { pane->Button(move)->click(); });
                    data = engine();
                    return ms;
                });
                row(std::string(label) + " (" + name + ")" + on, t, data);
            }
            const Took middle = Median(kRuns, [&] {
                pane->Button(PagingMove::First)->click();
                QApplication::processEvents();
                const int index = pane->State().pageCount / 2;
                const Took ms = click([&] { emit pane->PageList()->activated(index); });
                data = engine();
                return ms;
            });
            row("middle page from the list (" + name + ")" + on, middle, data);
        }
    }
    return 0;
}
