// Renders the main window showing a group conversation with pictures into one PNG: a small
// Android backup made here (four friends, three photos drawn in code, a contact card, a voice
// note, a few sms) is imported into a new database, the member given (default: the one who
// only received) is selected, and the picture is taken once every thumbnail is in.
// Usage: parvox_mms_screenshot OUT.png [CONTACT-PREFIX]
#include "manager/database/document.h"
#include "manager/formats/android_xml_import.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_view.h"
#include "manager/ui/right_view.h"
#include "tests/support/mms_xml.h"
#include "tests/support/temp_dir.h"
#include "tools/unattended_window.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QTreeWidget>

#include <fstream>
#include <iostream>

namespace {

// Size of the landscape pictures in pixels; the upright one swaps the two.
constexpr int kW = 1600, kH = 1200;

// Encodes in memory, without a file. The string holds raw bytes, zeros included, so its size
// counts and not a terminator.
std::string Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

// A lake at sunset.
std::string Sunset() {
    QImage image(kW, kH, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kH * 0.6);
    sky.setColorAt(0, QColor(40, 60, 140));
    sky.setColorAt(0.6, QColor(240, 120, 80));
    sky.setColorAt(1, QColor(255, 200, 120));
    p.fillRect(0, 0, kW, int(kH * 0.6), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 150));
    // The sun reaches from y 550 to 770 and the horizon is at 720. The water is painted afterwards
    // and covers the lowest 50 pixels, so the sun appears to be setting.
    p.drawEllipse(QPointF(kW * 0.62, kH * 0.55), 110, 110);
    QLinearGradient water(0, kH * 0.6, 0, kH);
    water.setColorAt(0, QColor(200, 110, 90));
    water.setColorAt(1, QColor(30, 40, 90));
    // The last two numbers are a width and a height, not a corner. The rectangle runs past the
    // lower edge and is clipped there.
    p.fillRect(0, int(kH * 0.6), kW, kH, water);
    p.setBrush(QColor(30, 50, 40));
    QPainterPath hills;
    hills.moveTo(0, kH * 0.62);
    hills.cubicTo(kW * 0.2, kH * 0.42, kW * 0.35, kH * 0.5, kW * 0.5, kH * 0.6);
    hills.lineTo(0, kH * 0.62);
    p.drawPath(hills);
    return Jpeg(image);
}

// A table with a cake and candles.
std::string Cake() {
    QImage image(kW, kH, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(250, 236, 214));
    p.fillRect(0, int(kH * 0.65), kW, kH, QColor(150, 95, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 250));
    p.drawEllipse(QRectF(kW * 0.2, kH * 0.6, kW * 0.6, kH * 0.16));
    p.setBrush(QColor(120, 60, 40));
    p.drawRect(QRectF(kW * 0.3, kH * 0.4, kW * 0.4, kH * 0.27));
    p.setBrush(QColor(250, 190, 210));
    // The icing is centred on the cake's upper edge, y 480, and spans 408 to 552, which gives the
    // flat block a round top.
    p.drawEllipse(QRectF(kW * 0.3, kH * 0.34, kW * 0.4, kH * 0.12));
    for (int i = 0; i < 5; ++i) {
        // The candles stand 112 pixels apart, from x 576 to 1024. Each is 18 wide, so the flame is
        // centred 9 further right.
        const double x = kW * (0.36 + 0.07 * i);
        p.setBrush(QColor(90, 160, 220));
        p.drawRect(QRectF(x, kH * 0.26, 18, kH * 0.1));
        p.setBrush(QColor(255, 200, 60));
        p.drawEllipse(QPointF(x + 9, kH * 0.24), 12, 22);
    }
    return Jpeg(image);
}

// A mountain with snow, taken upright.
std::string Mountain() {
    // Width and height are swapped for a picture of 1200 by 1600. In this function kH therefore
    // measures across and kW down.
    QImage image(kH, kW, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kW);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(200, 225, 250));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(100, 110, 120));
    // The foot of the mountain lies 100 pixels outside the picture on both sides, so the slopes
    // run off the edges.
    p.drawPolygon(QPolygonF({QPointF(-100, kW * 0.8), QPointF(kH * 0.5, kW * 0.25),
                             QPointF(kH + 100, kW * 0.8)}));
    p.setBrush(Qt::white);
    // The snow shares the peak at (600, 400). Its lower corners at y 608 lie almost on the slopes,
    // and the middle point at y 544 cuts a notch into its lower edge.
    p.drawPolygon(QPolygonF({QPointF(kH * 0.36, kW * 0.38), QPointF(kH * 0.5, kW * 0.25),
                             QPointF(kH * 0.64, kW * 0.38), QPointF(kH * 0.5, kW * 0.34)}));
    p.fillRect(0, int(kW * 0.8), kH, kW, QColor(70, 130, 60));
    return Jpeg(image);
}

// Times are in milliseconds: the sms comes an hour before the first group message, the other two
// follow 10 and 15 minutes after it. In each group message the address with 137 is the sender and
// those with 151 are receivers; "insert-address-token" is what Android writes in place of the
// phone's own number. +4917299 never has 137, which makes it the member who only received.
std::string Backup() {
    using parvox::test::MmsElement;
    // The members are joined with "~", and the names follow in the same order.
    const std::string group = "+4917011~+4917455~+4917299";
    const std::string names = "Jonas Richter, Mia Krause, Lena Weber";
    const int64_t t = 1700000000000;  // 2023-11-14 22:13:20 UTC
    return parvox::test::BackupXml(
        parvox::test::SmsElement(t - 3600000, "+4917299", "Lena Weber", "Seid ihr schon am See?") +
        MmsElement(t, 1, group, names)
            .Data(0, "image/jpeg", "IMG_2041.jpg", Sunset())
            .Text(1, "Was für ein Abend am See!")
            .Addr("+4917011", 137).Addr("+4917455", 151).Addr("+4917299", 151)
            .Addr("insert-address-token", 151)
            .Str() +
        MmsElement(t + 600000, 1, group, names)
            .Data(0, "image/jpeg", "IMG_2044.jpg", Cake())
            .Data(1, "image/jpeg", "IMG_2045.jpg", Mountain())
            .Text(2, "Und der Kuchen von Mia. Morgen geht es in die Berge.")
            .Addr("+4917455", 137).Addr("+4917011", 151).Addr("+4917299", 151)
            .Addr("insert-address-token", 151)
            .Str() +
        MmsElement(t + 900000, 1, group, names)
            .Data(0, "text/x-vCard", "Hütte Alpenblick.vcf",
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Alpenblick;Hütte\r\nTEL:+43512000000\r\n"
                  "END:VCARD\r\n")
            .Data(1, "audio/amr", "Sprachnachricht.amr", "#!AMR\n" + std::string(9000, '\x3c'))
            .Text(2, "Die Nummer der Hütte, und eine Sprachnachricht für Lena.")
            .Addr("+4917011", 137).Addr("+4917455", 151).Addr("+4917299", 151)
            .Addr("insert-address-token", 151)
            .Str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: parvox_mms_screenshot OUT.png [CONTACT-PREFIX]\n";
        return 2;
    }
    // Has to happen before QApplication is constructed, which picks the platform then. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Declared before the window, so it is destroyed after it and the directory outlives the
    // window that uses the database in it.
    parvox::test::TempDir dir;
    const std::string db = dir.File("db.smsdb");
    {
        const std::string xml = dir.File("backup.xml");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the import reads the file. Binary mode keeps the line ends as they were built.
        std::ofstream(xml, std::ios::binary) << Backup();
        // Lives only in this block, so the import's document is gone before the window opens the
        // same database.
        parvox::CZorbelDoc doc(db);
        const parvox::Outcome o = parvox::ImportAndroidXml(doc.Db(), xml);
        if (o.error) {
            std::cerr << o.text << "\n";
            return 1;
        }
    }
    parvox::test::UnattendedWindow window(db);
    if (!window.Start(980, 820)) return 1;
    parvox::ui::CMainFrame* frame = window.Frame();
    frame->show();
    parvox::ui::CLeftView* tree = frame->LeftPane();
    QTreeWidgetItem* contacts = tree->ContactsItem();
    const QString wanted = QString::fromLocal8Bit(argc > 2 ? argv[2] : "+4917299");
    // There is no early exit, so with several matches the last one stays selected. If none
    // matches, the selection remains as the window set it.
    for (int i = 0; contacts && i < contacts->childCount(); ++i)
        if (contacts->child(i)->text(0).startsWith(wanted)) tree->setCurrentItem(contacts->child(i));
    parvox::ui::CMessageView* view = frame->RightPane()->ConversationPage();
    QElapsedTimer waited;
    waited.start();
    // Events have to keep running while the pictures are pending, since this loop stands in for
    // the application's own. The short sleep keeps it from spinning, and 20 seconds is the limit.
    while (view->WaitingPictures() > 0 && waited.elapsed() < 20000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    // One more round handles what the last picture may have queued, such as a repaint, before the
    // window is grabbed.
    QApplication::processEvents();
    // The loop also ends on the time limit, so the count is asked again; a picture with gaps is
    // not written.
    if (view->WaitingPictures() > 0) {
        std::cerr << "the pictures were not decoded in time\n";
        return 1;
    }
    if (!frame->grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
