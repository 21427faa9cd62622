// The window's search box finds what the engine finds beyond a message's own rows: an MMS by its
// attachment's name, and a contact's messages stored without the name by the name.
#include "tests/manager_ui/search_window.h"

namespace parvox {
namespace {

using test::AddSms;
using test::kMay2009;

// Three of the five messages share one number, but only the first stores the name Zoë, so three
// hits for "zoe" need the name carried over by number. The fifth, an MMS from Bob, has an image
// part and no text part.
class SearchNamesWindow : public test::SearchWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        test::TransferBytes b;
        AddSms(b, "Inbox", kMay2009, "\"Me\" <+999> 1", "\"Zo\xC3\xAB Martin\" <+491760364364>",
               "hello");
        AddSms(b, "Inbox", kMay2009 + 60, "\"Me\" <+999> 1", "\"\" <+491760364364>",
               "stored without her name");
        AddSms(b, "Sentedbox", kMay2009 + 120, "\"\" <+491760364364> 1", "\"Me\" <+999>",
               "my answer");
        AddSms(b, "Inbox", kMay2009 + 180, "\"Me\" <+999> 1", "\"Bob\" <+222>", "lunch?");
        ImportFile(b.File(4));
        // File > Import Android XML (command 32794).
        const std::string xml = dir.File("mms.xml");
        // The date is in milliseconds: 1241166840000 is kMay2009 + 240 seconds, later than the
        // four SMS.
        test::WriteAll(
            xml,
            "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<smses count=\"1\">\n"
            "<mms date=\"1241166840000\" msg_box=\"1\" address=\"+222\" sub=\"null\" "
            "read=\"1\" contact_name=\"Bob\"><parts><part seq=\"0\" ct=\"image/jpeg\" "
            "name=\"IMG_2041.jpg\" fn=\"null\" cid=\"&lt;0&gt;\" cl=\"IMG_2041.jpg\" "
            "data=\"/9j/4AAQ\" /></parts><addrs><addr address=\"+222\" type=\"137\" "
            "charset=\"106\" /></addrs></mms>\n</smses>\n");
        // Queued before the command runs, since the import takes its file from the scripted
        // prompter.
        prompter.files.push_back(QString::fromStdString(xml));
        Run(32794);
        prompter.messages.clear();
        search()->SetDelayMs(0);
        Select(FolderItem(1));  // Inbox
    }
};

TEST_F(SearchNamesWindow, TheBoxFindsByNamesAndAttachments) {
    // Four SMS and one MMS; with an import failed, the counts below would mean nothing.
    ASSERT_EQ(Count("select count(*) from SMSMsg"), 5);
    Type(QStringLiteral("zoe"));
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (3)")));
    // Newest first: "my answer" (+120 s) is row 0, this one (+60 s) row 1, "hello" row 2.
    EXPECT_EQ(Row(1)[4], QStringLiteral("stored without her name"));
    // Escape empties the box; otherwise the next text would be added to "zoe".
    Key(Qt::Key_Escape);
    Type(QStringLiteral("IMG_2041"));
    ASSERT_TRUE(WaitForItem(QStringLiteral("Search results (1)")));
    EXPECT_EQ(Row(0)[0], QStringLiteral("Bob<+222> "));
}

}  // namespace
}  // namespace parvox
