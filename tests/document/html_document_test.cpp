// The web page: every message's text in order, escaped; only web addresses as links; pictures
// inline; valid HTML by tidy's reading.
#include "manager/formats/android_xml_import.h"
#include "manager/formats/html_document.h"
#include "tests/document/document_fixture.h"

#include <filesystem>
#include <regex>

namespace parvox::test {
namespace {

// Runs the web page job over messages put into a test database and reads the saved file back as
// text, with tidy as a second judge of the markup. A test adds messages, picks them with a
// DocumentSelection and hands that to Save, which runs the job and leaves the file's place in path
// for the checks that follow. Each Save overwrites path, so a page has to be read before the next
// one is saved. The last test also builds jobs directly, to aim at the database file and to pass
// in a progress that is already stopped.
class HtmlDocumentTest : public DocumentTest {
protected:
    Outcome Save(const DocumentSelection& s, const std::string& name = "out.html") {
        path = dir.File(name);
        const auto job = MakeHtmlDocumentJob(db(), path, s, maker);
        return Run(*job);
    }
    static DocumentSelection Conversation(const std::string& address) {
        DocumentSelection s;
        s.kind = DocumentKind::Conversation;
        s.contactAddress = address;
        return s;
    }
    std::string path;
};

TEST_F(HtmlDocumentTest, HarmfulTextsShowAsTextAndTheFileIsValid) {
    Add("Inbox", kAnn, "<script>alert('x')</script>", "2009-05-01 10:30:00");
    Add("Inbox", kAnn, "</style><b onclick=\"x()\">bold?</b> & more", "2009-05-01 10:31:00");
    // The address is followed by a full stop that ends the sentence; the link has to stop at c=2
    // and leave the stop outside.
    Add("Sentedbox", kMe, "Look: https://example.org/a?b=1&c=2. Not javascript:alert(1)",
        "2009-05-02 08:00:00", {kAnn});
    Add("Inbox", kAnn, "Call me on +49 170 1234567\nor 004917012345", "2009-05-02 08:01:00");
    const Outcome outcome = Save(Conversation(kAnn.address));
    ASSERT_FALSE(outcome.error) << outcome.text;
    // Four, because the sent message belongs to the conversation through its recipient, not its
    // sender.
    EXPECT_EQ(outcome.text, "Saved 4 messages as a web page.");
    const std::string html = ReadAll(path);
    // No markup of a message survives as markup.
    EXPECT_EQ(std::regex_search(html, std::regex("<script", std::regex::icase)), false);
    // The space matters: it keeps the search from hitting the page's own body tag.
    EXPECT_EQ(html.find("<b "), std::string::npos);
    // The first and the last hit are the same place only while the closing tag does not occur a
    // second time, which the second message would cause if it were copied raw.
    EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));  // the page's own only
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("&lt;/style&gt;&lt;b onclick=&quot;x()&quot;&gt;bold?&lt;/b&gt; &amp; more"),
              std::string::npos);
    // The one web address is the one link; nothing else is.
    EXPECT_NE(html.find("<a href=\"https://example.org/a?b=1&amp;c=2\" rel=\"noopener noreferrer "
                        "nofollow\">https://example.org/a?b=1&amp;c=2</a>. Not javascript:alert(1)"),
              std::string::npos);
    size_t links = 0;
    // Going on from at + 1 steps past the hit just counted; from at itself the loop would find the
    // same link for ever.
    for (size_t at = html.find("<a "); at != std::string::npos; at = html.find("<a ", at + 1)) ++links;
    EXPECT_EQ(links, 1u);
    EXPECT_EQ(html.find("tel:"), std::string::npos);
    // Phone browsers turn digits into call links by themselves; this line in the head tells them
    // not to.
    EXPECT_NE(html.find("<meta name=\"format-detection\" content=\"telephone=no\">"), std::string::npos);
    // The line break stays a plain line feed inside the paragraph, and the closing tag follows the
    // text directly.
    EXPECT_NE(html.find("Call me on +49 170 1234567\nor 004917012345</p>"), std::string::npos);
    // Self-contained: no script, no outside address but the message's own link.
    EXPECT_EQ(html.find("src=\"http"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    // tidy exits with 0 only when it has neither warnings nor errors, and it reports on stderr,
    // hence the redirection into the captured text.
    const auto [status, errors] = Capture("tidy -errors -quiet " + Quoted(path) + " 2>&1");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
}

TEST_F(HtmlDocumentTest, MessagesComeOldestFirstWithDaysTimesAndDirections) {
    // Added before the earlier message on purpose: a page in the order of insertion would put
    // "second" first.
    Add("Sentedbox", kMe, "second", "2009-05-01 10:31:00", {kAnn});
    Add("Inbox", kAnn, "first", "2009-05-01 10:30:00");
    Add("Inbox", kAnn, "third\nwith a second line", "2009-05-03 07:00:00");
    Add("Inbox", Person{"+4900000", "Other"}, "not Ann's", "2009-05-02 07:00:00");
    const Outcome outcome = Save(Conversation(kAnn.address));
    ASSERT_FALSE(outcome.error) << outcome.text;
    const std::string html = ReadAll(path);
    // With no days chosen, the range shown is that of the first and last message of the
    // conversation. The message of 2 May is another person's, so the count is 3.
    EXPECT_TRUE(InOrder(html, {"<title>Conversation with Ann (+4917012345)</title>",
                               "All days (2009-05-01 to 2009-05-03)", "3 messages",
                               "Made on 2009-05-01 at 10:30 by Parvox Test 1.0",
                               "<h2>Friday, 1 May 2009</h2>", "class=\"received\"",
                               "<strong>Received</strong> 2009-05-01 10:30:00", "first",
                               "class=\"sent\"", "<strong>Sent</strong> 2009-05-01 10:31:00",
                               "second", "<h2>Sunday, 3 May 2009</h2>", "2009-05-03 07:00:00",
                               "third\nwith a second line"}));
    // The search ends before the apostrophe because the page writes it as &#39;, so the full text
    // would not be found even if it were there.
    EXPECT_EQ(html.find("not Ann"), std::string::npos);
}

TEST_F(HtmlDocumentTest, DaysAndFoldersNarrowTheMessages) {
    // The times sit on the edges of the chosen days: one second before 1 May, its first second,
    // the last second of 2 May and the first of 3 May. Both end days count in full.
    Add("Inbox", kAnn, "april", "2009-04-30 23:59:59");
    Add("Inbox\\Family", kAnn, "may one", "2009-05-01 00:00:00");
    // Inside the days but outside the folder, so only the folder rule can keep it out.
    Add("Sentedbox", kMe, "may sent", "2009-05-01 12:00:00", {kAnn});
    Add("Inbox", kAnn, "may two", "2009-05-02 23:59:59");
    Add("Inbox", kAnn, "may three", "2009-05-03 00:00:00");
    DocumentSelection s;
    s.kind = DocumentKind::Folder;
    s.folderKey = "Inbox";
    s.from = "2009-05-01";
    s.to = "2009-05-02";
    ASSERT_FALSE(Save(s).error);
    const std::string html = ReadAll(path);
    EXPECT_TRUE(InOrder(html, {"Folder Inbox and its subfolders", "2009-05-01 to 2009-05-02",
                               "2 messages", "may one", "from Ann &lt;+4917012345&gt;", "may two"}));
    for (const char* absent : {"april", "may sent", "may three"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
    s.to = "2009-04-01";
    // A name of its own, so that the check for a missing file is not answered by the page saved
    // above.
    const Outcome refused = Save(s, "refused.html");
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.text, "The days end (2009-04-01) before they begin (2009-05-01).");
    EXPECT_FALSE(std::filesystem::exists(dir.File("refused.html")));
}

TEST_F(HtmlDocumentTest, PicturesAreInlineAndOtherAttachmentsNamed) {
    ASSERT_FALSE(ImportAndroidXml(db(), PARVOX_MMS_SAMPLE).error);
    DocumentSelection s;
    s.kind = DocumentKind::Folder;
    s.folderKey = "Inbox";
    ASSERT_FALSE(Save(s).error);
    const std::string html = ReadAll(path);
    // The picture's bytes are in the page itself as a data address, so the page needs no file
    // beside it.
    EXPECT_NE(html.find("<img alt=\"IMG_0412.png\" src=\"data:image/png;base64,iVBORw0KGgo"),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"attachment\">[audio/amr voice_0001.amr 1 KB]</p>"),
              std::string::npos);
    // A picture that cannot be read gets a line with its type and name in place of an image.
    EXPECT_NE(html.find("[image/jpeg broken.jpg unreadable]"), std::string::npos);
    const auto [status, errors] = Capture("tidy -errors -quiet " + Quoted(path) + " 2>&1");
    EXPECT_EQ(status, 0) << errors;
}

TEST_F(HtmlDocumentTest, AFailureLeavesTheTargetAsItWas) {
    Add("Inbox", kAnn, "hello", "2009-05-01 10:30:00");
    WriteAll(dir.File("keep.html"), "mine");
    DocumentSelection s = Conversation(kAnn.address);
    // Month and day lack their leading zeros, so the job is refused and the file already there
    // keeps its content.
    s.from = "2009-5-1";
    const Outcome bad = Save(s, "keep.html");
    EXPECT_TRUE(bad.error);
    EXPECT_EQ(ReadAll(dir.File("keep.html")), "mine");
    // Writing over the database itself is refused.
    path = dir.File("db.smsdb");
    const auto job = MakeHtmlDocumentJob(db(), path, Conversation(kAnn.address), maker);
    const Outcome refused = Run(*job);
    EXPECT_TRUE(refused.error);
    // A stop asked before the end writes nothing.
    TaskProgress progress;
    // The stop is set before the first step, so the run ends with the cancelled text although the
    // selection itself is good.
    progress.RequestStop();
    const auto stopped = MakeHtmlDocumentJob(db(), dir.File("keep.html"), Conversation(kAnn.address), maker);
    EXPECT_EQ(RunDocumentJob(*stopped, progress).text, kDocumentCancelled);
    EXPECT_EQ(ReadAll(dir.File("keep.html")), "mine");
}

}  // namespace
}  // namespace parvox::test
