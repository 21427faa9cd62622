// MMS in the window, driven as a person drives it: a group conversation under each member with
// every member in its header, pictures inline as thumbnails and the other attachments as
// lines, opened by a click or Tab and Return from a private copy, saved through the context
// menu (by mouse and by keyboard), counted in the list, kept by an edit and taken along by
// every way of deleting.
#include "manager/database/mms_check.h"
#include "manager/database/mms_parts.h"
#include "manager/ui/attachment_actions.h"
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/window_fixture.h"
#include "tests/support/mms_xml.h"
#include "tests/support/test_pictures.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace parvox::test {
namespace {

constexpr int64_t kT = 1699990100000;  // 2023-11-14 20:28:20 in Berlin

const std::string& Picture() {
    static const std::string bytes = JpegBytes(1600, 1200, 7);
    return bytes;
}
const QString kObject(QChar::ObjectReplacementCharacter);  // a picture or an icon in the text
const std::string kCard = "BEGIN:VCARD\r\nN:Weber;Lena\r\nEND:VCARD\r\n";
const std::string kVoice = "#!AMR\n" + std::string(300, 'v');

// An sms from Jonas; a group MMS from Jonas to Mia and Lena (and the phone) with a picture and
// a contact card; an MMS from Mia with a picture that is none and a voice note.
std::string Backup() {
    return BackupXml(
        SmsElement(kT - 60000, "+4917011", "Jonas Richter", "Kommst du heute Abend?") +
        MmsElement(kT, 1, "+4917011~+4917455~+4917299", "Jonas Richter, Mia Krause, Lena Weber")
            .Data(0, "image/jpeg", "IMG_2041.jpg", Picture())
            .Data(1, "text/x-vCard", "Lena Weber.vcf", kCard)
            .Text(2, "Fotos vom Grillen")
            .Addr("+4917011", 137).Addr("+4917455", 151).Addr("+4917299", 151)
            .Addr("insert-address-token", 151)
            .Str() +
        MmsElement(kT + 60000, 1, "+4917455", "Mia Krause")
            .Data(0, "image/jpeg", "broken.jpg", "not a picture")
            .Data(1, "audio/amr", "voice.amr", kVoice)
            .Text(2, "Sprachnachricht")
            .Addr("+4917455", 137).Addr("insert-address-token", 151)
            .Str());
}

std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

unsigned ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// One object of the conversation's text: a picture or a line's icon.
struct Shown {
    QString name;  // the document's resource
    QSize size;
    QString link;
    int position;
};

class MmsWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        const std::string path = dir.File("backup.xml");
        WriteAll(path, Backup());
        prompter.files.push_back(QString::fromStdString(path));
        Run(32794);  // File > Import Android XML...
        ASSERT_EQ(prompter.MessageTexts(),
                  QStringList({"Import Succeeded.\n3 messages added, 0 already stored. Among them "
                               "2 mms with 4 attachments."}));
        prompter.messages.clear();
    }
    ui::CMessageView* view() const { return pane()->ConversationPage(); }
    // The decoded pictures in place (or replaced by lines), however long that takes.
    void WaitForPictures() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return view()->WaitingPictures() == 0; }, 60000));
        QApplication::processEvents();  // the arrivals are shown together, a turn later
    }
    QStringList Lines() const {
        QStringList out;
        for (QTextBlock b = rich()->document()->begin(); b.isValid(); b = b.next()) out << b.text();
        if (!out.isEmpty() && out.back().isEmpty()) out.removeLast();  // after the last line end
        return out;
    }
    std::vector<Shown> Objects() const {
        std::vector<Shown> out;
        for (QTextBlock b = rich()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat()) continue;
                const QTextImageFormat image = f.toImageFormat();
                out.push_back({image.name(), QSize(int(image.width()), int(image.height())),
                               image.anchorHref(), it.fragment().position()});
            }
        return out;
    }
    // The part's key of the link at an object.
    int64_t PartOf(const Shown& object) const {
        return object.link.mid(QStringLiteral("part:").size()).toLongLong();
    }
    // A point on an object, in the viewport.
    QPoint On(const Shown& object) const {
        QTextCursor c(rich()->document());
        c.setPosition(object.position);
        const QRect caret = rich()->cursorRect(c);
        return {caret.left() + 5, caret.center().y()};
    }
    void Activate() {
        frame()->show();
        frame()->activateWindow();
        QApplication::processEvents();
    }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }
    // The menu key: the platform sends the widget with the focus a keyboard context menu.
    static void MenuKey() {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), focus->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(focus, &e);
    }
    std::vector<std::string> Digests(int64_t msgId) {
        std::vector<std::string> out;
        const auto parts = ListMmsParts(db(), msgId);
        EXPECT_TRUE(parts) << db().lastError;
        for (const MmsPart& p : parts ? *parts : std::vector<MmsPart>{})
            out.push_back(p.contentType + " " + p.digest + " " + std::to_string(p.size));
        return out;
    }
    void ExpectNoOrphans() {
        const auto integrity = CheckMmsIntegrity(db(), true);
        ASSERT_TRUE(integrity) << db().lastError;
        EXPECT_TRUE(integrity->Clean());
    }
};

TEST_F(MmsWindow, AGroupConversationWithItsPicturesUnderEachMember) {
    EXPECT_EQ(TreeTexts(tree()->ContactsItem()),
              QStringList({"+4917011(Jonas Richter)", "+4917299(Lena Weber)",
                           "+4917455(Mia Krause)"}));
    // Under Lena, who only received it, the group message with every member in its header.
    Select(ContactItem("+4917299"));
    WaitForPictures();
    EXPECT_EQ(Lines().join("|").toStdString(), QStringList({
                                     "Jonas Richter<+4917011> 2023-11-14 20:28:20",
                                     "Group: Jonas Richter<+4917011>, Mia Krause<+4917455>, "
                                     "Lena Weber<+4917299>",
                                     "Fotos vom Grillen",
                                     kObject,
                                     kObject + " Lena Weber.vcf  text/x-vcard  " +
                                         QString::number(kCard.size()) + " bytes",
                                     "",
                                 })
                                     .join("|")
                                     .toStdString());
    const QTextBlock group = rich()->document()->findBlockByNumber(1);
    EXPECT_EQ(group.begin().fragment().charFormat().foreground().color(), ui::kHeaderBlue);
    // The picture: a thumbnail of 240 x 180 from the 1600 x 1200 picture, decoded; the card: a
    // line with its icon; both link to their parts.
    const std::vector<Shown> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].size, QSize(240, 180));
    const QPixmap shown = qvariant_cast<QPixmap>(
        rich()->document()->resource(QTextDocument::ImageResource, QUrl(objects[0].name)));
    ASSERT_EQ(shown.size(), QSize(240, 180));
    const QImage expected =
        QImage::fromData(QByteArray::fromStdString(Picture())).scaled(240, 180);
    const QColor middle = shown.toImage().pixelColor(120, 90);
    EXPECT_LT(std::abs(middle.red() - expected.pixelColor(120, 90).red()), 24);
    EXPECT_TRUE(objects[0].link.startsWith("part:"));
    EXPECT_TRUE(objects[1].name.startsWith("attachment-icon:"));  // the card's icon
    EXPECT_TRUE(objects[1].link.startsWith("part:"));
    EXPECT_NE(objects[0].link, objects[1].link);
    EXPECT_EQ(rich()->anchorAt(On(objects[0])), objects[0].link);
    EXPECT_EQ(rich()->anchorAt(On(objects[1])), objects[1].link);

    // Copied, a picture reads as its label and a line as its text.
    rich()->OnSelectAll();
    rich()->OnCopy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("Fotos vom Grillen\r\n[image/jpeg IMG_2041.jpg ")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("KB]\r\n Lena Weber.vcf  text/x-vcard  ")) << copied.toStdString();
    EXPECT_FALSE(copied.contains(kObject));

    // Under Mia: a picture that is none becomes its line once it fails; the voice note a line.
    Select(ContactItem("+4917455"));
    WaitForPictures();
    const QStringList mia = Lines();
    ASSERT_EQ(mia.size(), 11) << mia.join("|").toStdString();
    EXPECT_EQ(mia.mid(6).join("|").toStdString(), QStringList({"Mia Krause<+4917455> 2023-11-14 20:29:20",
                                                 "Sprachnachricht",
                                                 kObject + " broken.jpg  image/jpeg  13 bytes",
                                                 kObject + " voice.amr  audio/amr  306 bytes",
                                                 ""})
                                        .join("|")
                                     .toStdString());
    // A two-party MMS names no group.
    EXPECT_FALSE(mia[7].startsWith("Group:"));

    // Folder mode shows the members as its Recipients header already; no group line there.
    Select(FolderItem(1));
    WaitForPictures();
    EXPECT_EQ(Lines().mid(5, 3).join("|").toStdString(),
              QStringList({"Sender:Jonas Richter<+4917011> ",
                           "Recipients:\"Mia Krause\"<+4917455>;\"Lena Weber\"<+4917299>",
                           "Time:2023-11-14 20:28:20"})
                  .join("|")
                  .toStdString());
}

TEST_F(MmsWindow, PicturesSeenBeforeShowAtOnce) {
    Select(ContactItem("+4917299"));
    WaitForPictures();
    EXPECT_EQ(view()->Thumbnails().Count(), 1);
    Select(ContactItem("+4917455"));
    WaitForPictures();
    // Back: the picture is there in this very event, at its size, nothing waits.
    Select(ContactItem("+4917299"));
    EXPECT_EQ(view()->WaitingPictures(), 0);
    ASSERT_FALSE(Objects().empty());
    EXPECT_EQ(Objects()[0].size, QSize(240, 180));
    // And the picture that is none is known as such: its line at once.
    Select(ContactItem("+4917455"));
    EXPECT_EQ(view()->WaitingPictures(), 0);
    EXPECT_TRUE(Lines().join("\n").contains(" broken.jpg  image/jpeg  13 bytes"));
}

TEST_F(MmsWindow, ReturnOrAClickOpensAPrivateCopy) {
    Select(ContactItem("+4917299"));
    WaitForPictures();
    Activate();
    const std::vector<Shown> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    // By keyboard: the focus in the conversation, Tab to the first part, Return.
    rich()->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rich());
    EXPECT_EQ(rich()->FocusedPart(), PartOf(objects[0]));
    Press(Qt::Key_Return);
    ASSERT_EQ(prompter.urls.size(), 1u);
    const QString copy = prompter.urls[0].toLocalFile();
    const QString folder = view()->Attachments().PrivateFolder();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(copy).fileName(), "IMG_2041.jpg");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(ReadAll(copy), Picture());
    EXPECT_TRUE(prompter.messages.empty());
    // Tab on to the card. Nothing on this machine opens a card: the box says so.
    Press(Qt::Key_Tab);
    EXPECT_EQ(rich()->FocusedPart(), PartOf(objects[1]));
    prompter.urlsOpen = false;
    Press(Qt::Key_Return);
    ASSERT_EQ(prompter.urls.size(), 2u);
    EXPECT_EQ(QFileInfo(prompter.urls[1].toLocalFile()).fileName(), "Lena Weber.vcf");
    EXPECT_EQ(ReadAll(prompter.urls[1].toLocalFile()), kCard);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "No program on this computer opened the attachment Lena Weber.vcf. Save it with "
              "\"Save Attachment As...\" and open it from there.");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Exclamation);
    // Past the last part, Tab leaves the conversation.
    Press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), rich());

    // By mouse: a click on the picture; each opening gets its own copy.
    prompter.urlsOpen = true;
    QTest::mouseClick(rich()->viewport(), Qt::LeftButton, Qt::NoModifier, On(objects[0]));
    ASSERT_EQ(prompter.urls.size(), 3u);
    EXPECT_EQ(QFileInfo(prompter.urls[2].toLocalFile()).fileName(), "IMG_2041 (2).jpg");
    EXPECT_EQ(ReadAll(prompter.urls[2].toLocalFile()), Picture());

    // The copies go with the program.
    app.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MmsWindow, TheContextMenuSavesOneAttachmentOrAll) {
    Select(ContactItem("+4917299"));
    WaitForPictures();
    Activate();
    const std::vector<Shown> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    // By mouse on the picture: Save Attachment As..., under the name the part has.
    const QString saved = QString::fromStdString(dir.File("chosen.jpg"));
    prompter.files.push_back(saved);
    prompter.menuChoices.push_back("Save Attachment As...");
    rich()->ShowContextMenu(rich()->viewport()->mapToGlobal(On(objects[0])));
    ASSERT_EQ(prompter.menus.size(), 1u);
    EXPECT_EQ(prompter.menus[0].texts,
              QStringList({"&Copy The Text     (Ctrl+C)", "Select &All Text   (Ctrl+A)", "",
                           "Save Attachment As...", "Save All Attachments..."}));
    EXPECT_TRUE(prompter.menus[0].Enabled("Save Attachment As..."));
    EXPECT_EQ(prompter.lastDefaultName, "IMG_2041.jpg");
    EXPECT_EQ(prompter.lastFilters, QStringList({"All Files(*)"}));
    EXPECT_EQ(ReadAll(saved), Picture());
    EXPECT_EQ(frame()->StatusMessage()->text(), "Saved '" + saved + "'.");

    // By keyboard on the card: Tab, Tab, the menu key, Save All Attachments...
    const QString folder = QString::fromStdString(dir.File("all"));
    QDir().mkpath(folder);
    rich()->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    prompter.folders.push_back(folder);
    prompter.menuChoices.push_back("Save All Attachments...");
    MenuKey();
    ASSERT_EQ(prompter.menus.size(), 2u);
    EXPECT_TRUE(prompter.menus[1].Enabled("Save Attachment As..."));  // the card has the focus
    EXPECT_EQ(prompter.lastFolderCaption, "Save All Attachments");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({"IMG_2041.jpg", "Lena Weber.vcf"}));
    EXPECT_EQ(ReadAll(folder + "/Lena Weber.vcf"), kCard);
    EXPECT_EQ(frame()->StatusMessage()->text(), "2 attachments saved in '" + folder + "'.");
    // Again: new names, nothing overwritten.
    prompter.folders.push_back(folder);
    prompter.menuChoices.push_back("Save All Attachments...");
    MenuKey();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(prompter.messages.empty());

    // Over the text, not on a part: one attachment cannot be meant; all can. Into a "folder"
    // that is a file, and onto the database: each failure in a box, nothing written.
    const QPoint text = rich()->cursorRect(QTextCursor(rich()->document()->findBlockByNumber(2)))
                            .center();
    prompter.menuChoices.push_back("Save All Attachments...");
    prompter.folders.push_back(saved);
    rich()->ShowContextMenu(rich()->viewport()->mapToGlobal(text));
    EXPECT_FALSE(prompter.menus.back().Enabled("Save Attachment As..."));
    EXPECT_TRUE(prompter.menus.back().Enabled("Save All Attachments..."));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "Cannot save into folder '" + saved + "': Not a directory.");
    EXPECT_EQ(ReadAll(saved), Picture());
    const QString database = QString::fromStdString(dir.File("db.smsdb"));
    const std::string before = ReadAll(database);
    prompter.files.push_back(database);
    prompter.menuChoices.push_back("Save Attachment As...");
    rich()->ShowContextMenu(rich()->viewport()->mapToGlobal(On(objects[0])));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_TRUE(prompter.messages[1].text.contains("db.smsdb")) << prompter.messages[1].text.toStdString();
    EXPECT_EQ(ReadAll(database), before);
}

TEST_F(MmsWindow, TheListCountsAttachmentsAndAnEditKeepsThem) {
    Select(ContactItem("+4917011"));
    pane()->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(Row(0).at(4), "Kommst du heute Abend?");
    EXPECT_FALSE(list()->model()->index(0, 4).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(Row(1).at(4), "(2) Fotos vom Grillen");
    EXPECT_FALSE(
        qvariant_cast<QIcon>(list()->model()->index(1, 4).data(Qt::DecorationRole)).isNull());

    const int64_t id = Row(1).at(3).toLongLong();
    const std::vector<std::string> before = Digests(id);
    ASSERT_EQ(before.size(), 3u);
    SelectRows({1});
    prompter.dialogs.push_back([](QDialog& d) {
        auto& edit = dynamic_cast<ui::CMessageEditDlg&>(d);
        EXPECT_EQ(edit.TextBox()->toPlainText(), "Fotos vom Grillen");
        edit.TextBox()->setPlainText("Fotos vom Grillen, alle drei");
        d.accept();
        return d.result();
    });
    pane()->ListPage()->OnEditMessage();
    EXPECT_EQ(Row(1).at(4), "(2) Fotos vom Grillen, alle drei");
    EXPECT_EQ(Digests(id), before);  // the parts untouched, byte for byte
    ExpectNoOrphans();
    pane()->Tabs()->setCurrentIndex(0);
    WaitForPictures();
    EXPECT_TRUE(Lines().contains("Fotos vom Grillen, alle drei"));
    EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(MmsWindow, EveryWayOfDeletingTakesThePartsAlong) {
    const auto parts = [this] { return Count("select count(*) from pvx_mms_part"); };
    ASSERT_EQ(parts(), 6);
    // Delete Message on Mia's MMS in the list.
    Select(ContactItem("+4917455"));
    pane()->Tabs()->setCurrentIndex(1);
    ASSERT_EQ(ListRows(), 2);
    SelectRows({1});
    prompter.answers.push_back(true);
    pane()->ListPage()->OnDeleteMessage();
    EXPECT_EQ(parts(), 3);
    ExpectNoOrphans();
    // Delete sms of this contact on Lena: the group message goes with its parts.
    Select(ContactItem("+4917299"));
    prompter.answers.push_back(true);
    tree()->OnDeleteContact();
    EXPECT_EQ(parts(), 0);
    EXPECT_EQ(Count("select count(*) from pvx_mms_chunk"), 0);
    ExpectNoOrphans();
    // Delete All on what is left, after another import.
    const std::string path = dir.File("again.xml");
    WriteAll(path, Backup());
    prompter.files.push_back(QString::fromStdString(path));
    Run(32794);
    ASSERT_EQ(parts(), 6);
    prompter.dialogs.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    Run(32792);
    EXPECT_EQ(Count("select (select count(*) from pvx_mms) + (select count(*) from pvx_mms_addr) "
                    "+ (select count(*) from pvx_mms_part) + (select count(*) from pvx_mms_chunk)"),
              0);
    ExpectNoOrphans();
}

}  // namespace
}  // namespace parvox::test
