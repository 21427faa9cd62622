// The pure rules of the documents: texts, links, names, the flow of pieces onto pages, the
// PDF's information update.
#include "manager/document/page_flow.h"
#include "manager/document/paper.h"
#include "manager/document/pdf_info.h"
#include "manager/formats/document_texts.h"
#include "manager/formats/html_document.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace parvox {
namespace {

// DayOf checks the form and does not merely cut off ten characters: "no delivery time" gives an
// empty day, not "no deliver". DayHeading turns that empty day into a heading of its own, so the
// two can be chained for messages without a date.
TEST(DocumentTexts, DayHeadingsNameTheWeekdayAndMonth) {
    EXPECT_EQ(DayHeading("2009-05-01"), "Friday, 1 May 2009");
    EXPECT_EQ(DayHeading("2024-02-29"), "Thursday, 29 February 2024");
    EXPECT_EQ(DayHeading("1999-12-31"), "Friday, 31 December 1999");
    EXPECT_EQ(DayHeading(""), "No delivery time");
    EXPECT_EQ(DayOf("2009-05-01 10:30:00"), "2009-05-01");
    EXPECT_EQ(DayOf("no delivery time"), "");
}

TEST(DocumentTexts, CountsAndPages) {
    // Only 1 takes the singular, zero does not, and a comma separates each group of three digits.
    EXPECT_EQ(MessageCountText(0), "0 messages");
    EXPECT_EQ(MessageCountText(1), "1 message");
    EXPECT_EQ(MessageCountText(999), "999 messages");
    EXPECT_EQ(MessageCountText(1000), "1,000 messages");
    EXPECT_EQ(MessageCountText(1234567), "1,234,567 messages");
    EXPECT_EQ(PageFooter(3, 41), "Page 3 of 41");
}

TEST(DocumentTexts, TextsKeepLinesAndDropWhatNoPageShows) {
    SetCodePage("UTF-8");
    // CR LF counts as one line break and a lone CR as another, so no text gets doubled or lost
    // lines.
    EXPECT_EQ(DocumentText("a\r\nb\rc\nd"), "a\nb\nc\nd");
    // The length is given because the text holds control bytes; all 10 are passed. Only the
    // control bytes themselves go: of an escape sequence the printable rest, "[31m", stays as
    // text.
    EXPECT_EQ(DocumentText(std::string("x\x01y\x1b[31mz\x7f", 10)), "xy[31mz");
    // The literal is split before the "e" since a hex escape takes in every hex digit that follows
    // it.
    EXPECT_EQ(DocumentText("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
}

TEST(DocumentTexts, TitlesAndDaysSayWhatTheDocumentHolds) {
    SetCodePage("UTF-8");
    DocumentSelection s;
    s.kind = DocumentKind::Conversation;
    s.contactAddress = "+4917012345";
    EXPECT_EQ(DocumentTitle(s, {"Ann", "Annie"}), "Conversation with Ann, Annie (+4917012345)");
    EXPECT_EQ(DocumentTitle(s, {}), "Conversation with +4917012345");
    // The two dates passed in are the first and last day of the messages found. They are shown
    // only while the selection sets no limits; once from or to is set, those are named instead.
    EXPECT_EQ(DayRangeText(s, "2009-05-01", "2010-01-02"), "All days (2009-05-01 to 2010-01-02)");
    EXPECT_EQ(DayRangeText(s, "", ""), "All days");
    s.from = "2009-05-01";
    EXPECT_EQ(DayRangeText(s, "", ""), "From 2009-05-01");
    s.to = "2009-06-01";
    EXPECT_EQ(DayRangeText(s, "", ""), "2009-05-01 to 2009-06-01");
    s = {};
    s.kind = DocumentKind::Folder;
    s.folderKey = "Sentedbox";
    // The title shows the folder's display name: the key Sentedbox reads as Sent Items.
    EXPECT_EQ(DocumentTitle(s, {}), "Folder Sent Items and its subfolders");
    s = {};
    s.kind = DocumentKind::Search;
    s.searchWords = "birthday";
    s.folderKey = "Inbox";
    EXPECT_EQ(DocumentTitle(s, {}), "Search for \xE2\x80\x9C" "birthday\xE2\x80\x9D in Inbox");
}

TEST(DocumentTexts, DefaultNamesAreSafeForEveryFileSystem) {
    SetCodePage("UTF-8");
    DocumentSelection s;
    s.kind = DocumentKind::Conversation;
    s.contactAddress = "+4917012345";
    EXPECT_EQ(DefaultDocumentName(s, {"Ann"}, "2009-05-01", "2010-01-02", ".pdf"),
              "Ann (+4917012345) 2009-05-01 to 2010-01-02.pdf");
    // A range that begins and ends on the same day is written as one date. The chosen day also
    // wins over the wider range of the messages.
    s.from = s.to = "2009-05-03";
    EXPECT_EQ(DefaultDocumentName(s, {"Ann"}, "2009-05-01", "2010-01-02", ".html"),
              "Ann (+4917012345) 2009-05-03.html");
    s = {};
    s.kind = DocumentKind::Conversation;
    s.contactAddress = "../..";
    // Each character that some file system forbids becomes one underscore, so ?" gives two. Dots
    // stay, but without a slash between them "../.." is just part of a name and cannot lead to
    // another folder.
    EXPECT_EQ(DefaultDocumentName(s, {"a/b:c*d?\"e<f>g|h\\i"}, "", "", ".pdf"),
              "a_b_c_d__e_f_g_h_i (.._..).pdf");
    s = {};
    s.kind = DocumentKind::Folder;
    s.folderKey = "Inbox";
    EXPECT_EQ(DefaultDocumentName(s, {}, "", "", ".pdf"), "Inbox.pdf");
    s.kind = DocumentKind::Search;
    s.folderKey.clear();
    s.searchWords = std::string(300, 'w');
    // The stem is cut to 120 characters before the extension is added, so a long search never
    // costs the name its ".pdf".
    EXPECT_EQ(DefaultDocumentName(s, {}, "", "", ".pdf").size(), 120 + 4);
}

struct LinkCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(DocumentTexts, OnlyPlainWebAddressesBecomeLinks) {
    // A full stop after an address belongs to the sentence. A closing bracket belongs to the
    // address only if it was opened inside it, so "A_(b))" keeps the first and gives back the
    // second. The scheme may be in capitals, but needs something after it and must not continue a
    // word, as in "xhttps". A double quote ends the address.
    const LinkCase cases[] = {
        {"see https://example.org/a?b=1&c=2.",
         {{"see ", false}, {"https://example.org/a?b=1&c=2", true}, {".", false}}},
        {"(http://x.org/wiki/A_(b)) ok",
         {{"(", false}, {"http://x.org/wiki/A_(b)", true}, {") ok", false}}},
        {"javascript:alert(1) data:text/html,<b> www.example.org", {{"javascript:alert(1) data:text/html,<b> www.example.org", false}}},
        {"call +49 170 1234567 or tel:+491701234567", {{"call +49 170 1234567 or tel:+491701234567", false}}},
        {"https:// nothing", {{"https:// nothing", false}}},
        {"xhttps://evil.org", {{"xhttps://evil.org", false}}},
        {"HTTPS://EXAMPLE.ORG\"onmouseover=", {{"HTTPS://EXAMPLE.ORG", true}, {"\"onmouseover=", false}}},
    };
    for (const LinkCase& c : cases) {
        const std::vector<TextRun> runs = SplitLinks(c.text);
        // This must stop the test on a mismatch, because the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].link, c.runs[i].link) << c.text;
        }
    }
}

TEST(DocumentTexts, HtmlEscapesEveryMarkupCharacter) {
    // Both kinds of quotes are replaced, so the result also fits inside an attribute value. The
    // ampersands of the new entities are not escaped again.
    EXPECT_EQ(HtmlEscape("<script>alert('x')</script> & \"</style>\""),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;&lt;/style&gt;&quot;");
    // The case of the extension does not matter, and only the last extension counts.
    EXPECT_TRUE(IsHtmlName("a.HTML"));
    EXPECT_TRUE(IsHtmlName("a.htm"));
    EXPECT_FALSE(IsHtmlName("a.html.txt"));
}

TEST(PageFlow, ABlockThatFitsStaysAndOneThatDoesNotStartsTheNextPage) {
    // The arguments are the top and bottom of the usable area. PlaceBlock takes the heights of a
    // block's pieces, how many leading pieces must stay together, and the gap to the block before
    // it.
    document::PageFlow flow(10, 110);  // 100 units a page
    auto first = flow.PlaceBlock({20, 20}, 2, 5);
    EXPECT_EQ(first[0].page, 1);
    EXPECT_EQ(first[0].y, 10);  // no gap at the top of a page
    EXPECT_EQ(first[1].y, 30);
    // The first block ends at 10 + 20 + 20 = 50, and the gap of 5 puts this one at 55.
    auto second = flow.PlaceBlock({30}, 1, 5);
    EXPECT_EQ(second[0].y, 55);
    // 85 + 5 + 30 runs past 110: the whole block goes to page 2.
    auto third = flow.PlaceBlock({10, 20}, 1, 5);
    EXPECT_EQ(third[0].page, 2);
    EXPECT_EQ(third[0].y, 10);
    EXPECT_EQ(third[1].page, 2);
}

TEST(PageFlow, ATallBlockRunsOnWithItsLeadKeptTogether) {
    document::PageFlow flow(0, 100);
    // This leaves 30 units on page 1. The gap of 5 and the lead of 25 fill them exactly, and
    // ending right at the bottom edge still counts as fitting.
    flow.PlaceBlock({70}, 1, 0);
    // 150 units: taller than a page, so it starts here if its lead (15 + 10) fits.
    auto tall = flow.PlaceBlock({15, 10, 50, 50, 25}, 2, 5);
    EXPECT_EQ(tall[0].page, 1);
    EXPECT_EQ(tall[0].y, 75);
    EXPECT_EQ(tall[1].page, 1);
    // After the lead the pieces flow one by one, each moving whole to a new page when it no longer
    // fits: 50 + 50 fill page 2 and the last 25 open page 3.
    EXPECT_EQ(tall[2].page, 2);
    EXPECT_EQ(tall[2].y, 0);
    EXPECT_EQ(tall[3].page, 2);  // it fills the page exactly
    EXPECT_EQ(tall[3].y, 50);
    EXPECT_EQ(tall[4].page, 3);
    EXPECT_EQ(tall[4].y, 0);
    // A lead that does not fit on the rest of the page takes the block to the next one.
    document::PageFlow other(0, 100);
    // The lead would run from 95 to 111, past the end at 100, so both of its pieces move together.
    other.PlaceBlock({90}, 1, 0);
    auto moved = other.PlaceBlock({8, 8, 100, 100}, 2, 5);
    EXPECT_EQ(moved[0].page, 2);
    EXPECT_EQ(moved[1].page, 2);
}

TEST(Paper, NamesAndLocales) {
    EXPECT_EQ(document::PaperFromName("A4"), document::Paper::A4);
    EXPECT_EQ(document::PaperFromName("letter"), document::Paper::Letter);
    // An unknown name gives no value and no fallback paper, so the caller has to decide.
    EXPECT_FALSE(document::PaperFromName("a5"));
    EXPECT_EQ(document::PaperForLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
              document::Paper::Letter);
    EXPECT_EQ(document::PaperForLocale(QLocale(QLocale::German, QLocale::Germany)),
              document::Paper::A4);
}

TEST(PdfInfo, TheUpdatePointsANewTrailerAtTheOldOne) {
    // The old trailer announces /Size 2, so the update takes 2 as the number of its new object and
    // raises the size to 3. The /Info entry already there must be replaced, not repeated, while
    // /Root is carried over.
    const std::string pdf =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 2\n0000000000 65535 f\r\n"
        "0000000009 00000 n\r\ntrailer\n<<\n/Size 2\n/Info 5 0 R\n/Root 1 0 R\n>>\nstartxref\n42\n%%EOF\n";
    document::PdfInfo info;
    info.title = "Gr\xC3\xBC\xC3\x9F" "e";
    info.author = "Ann";
    const auto update = document::PdfInfoUpdate(pdf, pdf.size(), info);
    ASSERT_TRUE(update);
    EXPECT_NE(update->find("2 0 obj"), std::string::npos);
    // Texts are written as UTF-16 in hex behind the byte order mark FEFF, which lets a reader tell
    // them from single-byte text: 0047 is G and 00FC is the u with two dots.
    EXPECT_NE(update->find("/Title <FEFF0047007200FC00DF0065>"), std::string::npos);
    EXPECT_NE(update->find("/Author <FEFF0041006E006E>"), std::string::npos);
    EXPECT_NE(update->find("/Size 3\n/Root 1 0 R\n/Info 2 0 R\n/Prev 42"), std::string::npos);
    // The new cross-reference entry names the object's own offset.
    const size_t object = pdf.size() + update->find("2 0 obj");
    char entry[32];
    // A cross-reference entry has a fixed width of 20 bytes: ten digits, a space, five digits, a
    // space, the letter and a two-byte line end. Readers find entries by that width, so the zero
    // padding and the CR LF both matter.
    std::snprintf(entry, sizeof entry, "xref\n2 1\n%010zu 00000 n\r\n", object);
    EXPECT_NE(update->find(entry), std::string::npos);
    const size_t xref = pdf.size() + update->find("xref\n2 1");
    EXPECT_NE(update->find("startxref\n" + std::to_string(xref) + "\n%%EOF"), std::string::npos);
    // The word "trailer" alone is not enough: without a real trailer to build on there is no
    // update at all.
    EXPECT_FALSE(document::PdfInfoUpdate("no trailer here", 15, info));
}

}  // namespace
}  // namespace parvox
