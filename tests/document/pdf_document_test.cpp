// The PDF as its readers take it: pdftotext gives every message's text and time in order
// (multi-line, accented, emoji, right-to-left and very long texts); the pages are counted
// right on every page; the properties and fonts are there.
#include "manager/document/pdf_document.h"
#include "manager/formats/android_xml_import.h"
#include "tests/document/document_fixture.h"

#include <QGuiApplication>

#include <regex>
#include <sstream>

namespace parvox::test {
namespace {

class PdfDocumentTest : public DocumentTest {
protected:
    Outcome Save(const DocumentSelection& s, document::Paper paper = document::Paper::A4) {
        path = dir.File("out.pdf");
        const auto job = document::MakePdfDocumentJob(db(), path, s, maker, paper);
        return Run(*job);
    }
    static DocumentSelection Conversation() {
        DocumentSelection s;
        s.kind = DocumentKind::Conversation;
        s.contactAddress = kAnn.address;
        return s;
    }
    int Pages() {
        std::smatch m;
        const std::string info = PdfInfo(path);
        return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
    }
    std::string path;
};

// "word0001 word0002 ...": a text that runs over pages, every word of which can be looked for.
std::string LongText(int words) {
    std::string text;
    char word[16];
    for (int i = 1; i <= words; ++i) {
        std::snprintf(word, sizeof word, "word%05d ", i);
        text += word;
    }
    return text;
}

TEST_F(PdfDocumentTest, EveryTextAndTimeReadsBackInOrder) {
    Add("Inbox", kAnn, "Hello from Ann", "2009-05-01 10:30:00");
    Add("Sentedbox", kMe, "first line\nsecond line\r\nthird line", "2009-05-01 10:31:00", {kAnn});
    Add("Inbox", kAnn, "Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich, \xC3\xA7" "a va? \xC5\x81\xC3\xB3" "d\xC5\xBA",
        "2009-05-02 09:00:00");
    Add("Sentedbox", kMe, "Sun \xE2\x98\x80 heart \xE2\x9D\xA4 smile \xE2\x98\xBA\nParty \xF0\x9F\x8E\x89 tonight",
        "2009-05-02 09:05:00", {kAnn});
    Add("Inbox", kAnn, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "2009-05-03 11:00:00");  // shalom
    Add("Sentedbox", kMe, LongText(6000), "2009-05-03 11:05:00", {kAnn});
    Add("Inbox", kAnn, "The end", "2009-05-04 08:00:00");
    const Outcome outcome = Save(Conversation());
    ASSERT_FALSE(outcome.error) << outcome.text;
    const std::string text = PdfText(path);
    EXPECT_TRUE(InOrder(text, {"Conversation with Ann (+4917012345)",
                               "All days (2009-05-01 to 2009-05-04)", "7 messages",
                               "Friday, 1 May 2009", "Received", "2009-05-01 10:30:00",
                               "Hello from Ann", "Sent", "2009-05-01 10:31:00", "first line",
                               "second line", "third line", "Saturday, 2 May 2009",
                               "2009-05-02 09:00:00",
                               "Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich, \xC3\xA7" "a va? \xC5\x81\xC3\xB3" "d\xC5\xBA",
                               "2009-05-02 09:05:00",
                               "Sun \xE2\x98\x80 heart \xE2\x9D\xA4 smile \xE2\x98\xBA",
                               // Qt's PDF writer tells a reader the characters of the basic
                               // plane only: an emoji beyond it is drawn, and read as a gap.
                               "Party", "tonight",
                               "2009-05-03 11:00:00", "2009-05-03 11:05:00", "word00001",
                               "word06000", "Monday, 4 May 2009", "2009-05-04 08:00:00",
                               "The end"}));
    // Right-to-left text in its own direction: its letters read back as the word.
    EXPECT_TRUE(text.find("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D") != std::string::npos ||
                text.find("\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9") != std::string::npos)
        << text.substr(0, 2000);
    // Nothing of the long text is lost at a page break or between the pieces it is laid
    // out in: its words come back all and in order.
    std::vector<int> numbers;
    const std::regex word("word([0-9]{5})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi((*it)[1]));
    ASSERT_EQ(numbers.size(), 6000u);
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(numbers[static_cast<size_t>(i)], i + 1);
}

TEST_F(PdfDocumentTest, EveryPageSaysItsNumberAndTheCount) {
    for (int i = 0; i < 300; ++i) {
        char when[32];
        std::snprintf(when, sizeof when, "2009-05-%02d %02d:%02d:00", 1 + i / 20, i % 20, i % 60);
        Add(i % 3 ? "Inbox" : "Sentedbox", i % 3 ? kAnn : kMe,
            "Message number " + std::to_string(i) + "\nwith a second line", when, {kAnn});
    }
    const Outcome outcome = Save(Conversation(), document::Paper::Letter);
    ASSERT_FALSE(outcome.error) << outcome.text;
    const int pages = Pages();
    ASSERT_GT(pages, 5);
    EXPECT_EQ(outcome.text, "Saved 300 messages on " + std::to_string(pages) + " pages as a PDF.");
    // Page k's text ends with its footer.
    for (int page = 1; page <= pages; ++page) {
        const std::string one =
            Capture("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                    " -layout " + Quoted(path) + " -").second;
        EXPECT_NE(one.find("Page " + std::to_string(page) + " of " + std::to_string(pages)),
                  std::string::npos)
            << "page " << page;
        EXPECT_NE(one.find("Conversation with Ann"), std::string::npos) << "page " << page;
    }
    EXPECT_NE(PdfInfo(path).find("612 x 792 pts (letter)"), std::string::npos) << PdfInfo(path);
    std::vector<std::string> order;
    for (int i = 0; i < 300; ++i) order.push_back("Message number " + std::to_string(i) + "\n");
    EXPECT_TRUE(InOrder(PdfText(path), order));
}

TEST_F(PdfDocumentTest, PropertiesFontsAndPictures) {
    ASSERT_FALSE(ImportAndroidXml(db(), PARVOX_MMS_SAMPLE).error);
    DocumentSelection s;
    s.kind = DocumentKind::Folder;
    s.folderKey = "Inbox";
    const Outcome outcome = Save(s);
    ASSERT_FALSE(outcome.error) << outcome.text;
    const std::string info = PdfInfo(path);
    EXPECT_TRUE(std::regex_search(info, std::regex("(^|\n)Title: +Folder Inbox and its subfolders\n")))
        << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nAuthor: +Ann Author\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nCreator: +Parvox Test 1.0\n"))) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    // Every font is embedded.
    const std::string fonts = Capture("pdffonts " + Quoted(path)).second;
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0) continue;
        ++listed;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
    EXPECT_GT(listed, 0);
    // The MMS picture is on the page; the unreadable one and the others are named.
    const std::string images = Capture("pdfimages -list " + Quoted(path)).second;
    EXPECT_NE(images.find("image"), std::string::npos) << images;
    EXPECT_TRUE(InOrder(PdfText(path), {"Das Foto vom Grillen", "[audio/amr voice_0001.amr 1 KB]",
                                        "[image/jpeg broken.jpg unreadable]"}));
}

TEST_F(PdfDocumentTest, NothingIsWrittenWhenStoppedOrRefused) {
    Add("Inbox", kAnn, "hello", "2009-05-01 10:30:00");
    WriteAll(dir.File("out.pdf"), "mine");
    TaskProgress progress;
    const auto job = document::MakePdfDocumentJob(db(), dir.File("out.pdf"), Conversation(), maker,
                                                  document::Paper::A4);
    job->Step();  // open
    job->Step();  // count
    progress.RequestStop();
    EXPECT_EQ(RunDocumentJob(*job, progress).text, kDocumentCancelled);
    EXPECT_EQ(ReadAll(dir.File("out.pdf")), "mine");
    const auto refused = document::MakePdfDocumentJob(db(), dir.File("db.smsdb"), Conversation(),
                                                      maker, document::Paper::A4);
    EXPECT_TRUE(Run(*refused).error);
    DocumentSelection none = Conversation();
    none.contactAddress = "+000";
    ASSERT_FALSE(Save(none).error);
    EXPECT_EQ(Pages(), 1);
    EXPECT_TRUE(InOrder(PdfText(path), {"0 messages", "Page 1 of 1"}));
}

}  // namespace
}  // namespace parvox::test
