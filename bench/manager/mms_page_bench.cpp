// How long the PC window takes to show a page of 50 MMS with a picture each (JPEGs of 100-300 KB
// made here, every one another): from a click on the contact in the tree until the page is
// drawn with a box where each picture goes (the window's thread alone), until every thumbnail
// is in and drawn (decoded on the loader's threads meanwhile), and the same page shown again
// (its thumbnails from the cache). Beside them when the pictures in the window's view were in,
// and the longest the window's thread was held while the pictures came in. Medians of RUNS runs, each in a new window (an empty cache), on Qt's
// offscreen platform (QT_QPA_PLATFORM overrides it).
//
//   parvox_mms_page_bench [RUNS]   (default 5)

#include "manager/database/document.h"
#include "manager/formats/android_xml_import.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_view.h"
#include "manager/ui/right_view.h"
#include "tests/support/mms_xml.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tools/unattended_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QThread>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 50;  // one page
constexpr const char* kContact = "+4917011";

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

QTreeWidgetItem* ContactItem(parvox::ui::CLeftView* tree, const QString& startsWith) {
    QTreeWidgetItem* contacts = tree->ContactsItem();
    for (int i = 0; contacts && i < contacts->childCount(); ++i)
        if (contacts->child(i)->text(0).startsWith(startsWith)) return contacts->child(i);
    return nullptr;
}

// The pictures of the conversation shown at thumbnail size; `inView` counts only those the
// view shows (with the page at its top), `boxes` those of them still waiting.
int Thumbnails(parvox::ui::CConversationEdit* edit, bool inView = false, bool boxes = false) {
    QAbstractTextDocumentLayout* layout = edit->document()->documentLayout();
    const int height = edit->viewport()->height();
    int n = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        if (inView && layout->blockBoundingRect(b).top() >= height) break;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || !f.toImageFormat().name().startsWith("thumbnail:")) continue;
            const bool done = f.toImageFormat().width() == 240 && f.toImageFormat().height() == 180;
            if (done != boxes) ++n;
        }
    }
    return n;
}

void PrintLoad(const char* when) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);

    parvox::test::TempDir dir;
    const std::string dbPath = dir.File("db.smsdb");
    uint64_t pictureBytes = 0, smallest = UINT64_MAX, largest = 0;
    {
        std::string elements = parvox::test::SmsElement(1699990000000, "+4917455", "Mia", "hallo");
        for (int i = 0; i < kPictures; ++i) {
            // 1600 x 1200 with grain: 127 to about 290 KB.
            const std::string jpeg = parvox::test::JpegBytes(1600, 1200, unsigned(i), 4 + i % 7);
            pictureBytes += jpeg.size();
            smallest = std::min<uint64_t>(smallest, jpeg.size());
            largest = std::max<uint64_t>(largest, jpeg.size());
            elements += parvox::test::MmsElement(1699990100000 + 60000 * i, 1, kContact, "Jonas")
                            .Data(0, "image/jpeg", "IMG_" + std::to_string(2000 + i) + ".jpg", jpeg)
                            .Text(1, "Bild " + std::to_string(i + 1))
                            .Addr(kContact, 137)
                            .Addr("insert-address-token", 151)
                            .Str();
        }
        const std::string xml = dir.File("backup.xml");
        std::ofstream(xml, std::ios::binary) << parvox::test::BackupXml(elements);
        parvox::CZorbelDoc doc(dbPath);
        const parvox::Outcome o = parvox::ImportAndroidXml(doc.Db(), xml);
        if (o.error) {
            std::fprintf(stderr, "%s\n", o.text.c_str());
            return 1;
        }
    }
    std::printf("a page of %d MMS, each a JPEG of 1600 x 1200 (%llu to %llu KB, %.1f MB in all); "
                "window 900 x 600, %d loader threads\n",
                kPictures, static_cast<unsigned long long>(smallest / 1024),
                static_cast<unsigned long long>(largest / 1024), double(pictureBytes) / 1e6,
                parvox::ui::ThumbnailLoader::DefaultThreads());
    PrintLoad("before");

    std::vector<double> shown, visible, pictures, again, held;
    for (int run = 0; run < runs; ++run) {
        parvox::test::UnattendedWindow window(dbPath);
        if (!window.Start(900, 600)) return 1;
        parvox::ui::CMainFrame* frame = window.Frame();
        frame->show();
        QApplication::processEvents();
        parvox::ui::CLeftView* tree = frame->LeftPane();
        parvox::ui::CMessageView* view = frame->RightPane()->ConversationPage();
        QTreeWidgetItem* pictureContact = ContactItem(tree, kContact);
        QTreeWidgetItem* other = ContactItem(tree, "+4917455");
        if (!pictureContact || !other) return 1;
        tree->setCurrentItem(other);
        QApplication::processEvents();

        // The click: the page with its boxes, laid out and drawn.
        QElapsedTimer t;
        t.start();
        tree->setCurrentItem(pictureContact);
        view->Edit()->document()->documentLayout()->documentSize();
        QApplication::processEvents();
        (void)frame->grab();
        shown.push_back(Since(t));
        // The thumbnails as they come: each turn of the window's loop (what it holds the
        // thread for), and the moment the view has no box left.
        double longest = 0, inView = -1;
        while (view->WaitingPictures() > 0) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, Since(turn));
            if (inView < 0 && Thumbnails(view->Edit(), true, true) == 0) {
                (void)frame->grab();
                inView = Since(t);
            }
            QThread::usleep(200);
        }
        QApplication::processEvents();  // the last arrivals go in together
        (void)frame->grab();
        pictures.push_back(Since(t));
        visible.push_back(inView < 0 ? Since(t) : inView);
        held.push_back(longest);
        if (Thumbnails(view->Edit()) != kPictures) {
            std::fprintf(stderr, "only %d thumbnails shown\n", Thumbnails(view->Edit()));
            return 1;
        }

        // Away and back: from the cache.
        tree->setCurrentItem(other);
        QApplication::processEvents();
        t.restart();
        tree->setCurrentItem(pictureContact);
        view->Edit()->document()->documentLayout()->documentSize();
        QApplication::processEvents();
        (void)frame->grab();
        again.push_back(Since(t));
        if (view->WaitingPictures() != 0 || Thumbnails(view->Edit()) != kPictures) return 1;
    }
    std::printf("click to the page drawn, boxes for the pictures:   %8.1f ms\n", Median(shown));
    std::printf("click to the thumbnails in view in and drawn:      %8.1f ms\n", Median(visible));
    std::printf("click to every thumbnail in and drawn:             %8.1f ms\n", Median(pictures));
    std::printf("longest turn of the window's thread meanwhile:     %8.1f ms\n", Median(held));
    std::printf("the same page again (thumbnails from the cache):   %8.1f ms\n", Median(again));
    std::printf("(medians of %d runs, each in a new window)\n", runs);
    PrintLoad("after");
    return 0;
}
