// The pure rules of the Android XML and CSV forms: folders and types, flags, names, times,
// character references, UTF-16, attribute escaping, CSV quoting and formula neutralising.
#include "manager/formats/android_sms_map.h"
#include "manager/formats/android_xml_export.h"
#include "manager/formats/android_xml_import.h"
#include "manager/formats/csv_export.h"
#include "manager/formats/xml_text.h"
#include "platform/codepage.h"
#include "tests/support/time_zone.h"
#include "tests/support/utf16_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace parvox {
namespace {

// Checks the conversion rules one function at a time, mostly as tables of an input and the result
// it must give. The two converters that take their text in pieces, CharRefRepair and Utf16ToUtf8,
// are driven through the helpers Repair and FromUtf16, which cut the same input into chunks of
// many sizes and expect the same output each time. The code page is shared state: a test that
// changes it sets UTF-8 again at its end, and tests that depend on local time set a zone first.
// The last test joins the rules by turning SMS elements into records and back.
TEST(AndroidRules, TopFolderGroupsAsTheTreeDoes) {
    // The first part of the path decides, whatever its case, and it has to match as a whole:
    // "Inbo" is no Inbox, and "Sent" is not the key "Sentedbox".
    const std::pair<const char*, TopFolder> cases[] = {
        {"Inbox", TopFolder::Inbox},          {"inbox\\Family\\Old", TopFolder::Inbox},
        {"Sentedbox", TopFolder::Sent},       {"SENTEDBOX\\Old", TopFolder::Sent},
        {"Draft", TopFolder::Draft},          {"Outbox", TopFolder::Outbox},
        {"Wastebox", TopFolder::Deleted},     {"", TopFolder::None},
        {"Sent", TopFolder::None},            {"Inbo", TopFolder::None},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(TopFolderOf(path), folder) << path;
}

TEST(AndroidRules, TypesAndFolders) {
    // Types 4, 5 and 6 share the Outbox, so the way back can only give 4 for it. A type without a
    // folder gives a null pointer, which callers have to check.
    const std::pair<int, const char*> toFolder[] = {
        {1, "Inbox"}, {2, "Sentedbox"}, {3, "Draft"}, {4, "Outbox"}, {5, "Outbox"},
        {6, "Outbox"}, {0, nullptr},    {7, nullptr}, {-1, nullptr},
    };
    for (const auto& [type, key] : toFolder) {
        const char* got = FolderKeyForSmsType(type);
        if (key) {
            ASSERT_NE(got, nullptr) << type;
            EXPECT_STREQ(got, key) << type;
        } else {
            EXPECT_EQ(got, nullptr) << type;
        }
    }
    // The second argument says whether the message is outgoing. It decides for Deleted alone:
    // Inbox stays 1 even with true, and Sent stays 2 even with false.
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Inbox, true), 1);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Sent, false), 2);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Draft, false), 3);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Outbox, false), 4);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Deleted, false), 1);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::Deleted, true), 2);
    EXPECT_EQ(SmsTypeForFolder(TopFolder::None, true), 0);

    // The empty address is in the set of own addresses, so a deleted message without a sender
    // counts as outgoing.
    const std::set<std::string> own = {"+900", ""};
    // Inbox and Draft settle the direction by themselves, even against the address; a deleted
    // message has lost that hint, so its sender is looked up among the own addresses.
    EXPECT_FALSE(IsOutgoingMessage(TopFolder::Inbox, "+900", own));
    EXPECT_TRUE(IsOutgoingMessage(TopFolder::Draft, "+1", own));
    EXPECT_TRUE(IsOutgoingMessage(TopFolder::Deleted, "+900", own));
    EXPECT_TRUE(IsOutgoingMessage(TopFolder::Deleted, "", own));
    EXPECT_FALSE(IsOutgoingMessage(TopFolder::Deleted, "+1", own));
}

TEST(AndroidRules, ReadBitAndNames) {
    // Only the lowest bit counts: 3 has it set, 2 does not, so other flags do not make a message
    // read.
    EXPECT_TRUE(IsReadFlag(1));
    EXPECT_TRUE(IsReadFlag(3));
    EXPECT_FALSE(IsReadFlag(2));
    EXPECT_FALSE(IsReadFlag(0));
    EXPECT_EQ(FlagsForRead(true), 1);
    EXPECT_EQ(FlagsForRead(false), 0);
    // Both placeholders come in as an empty name, and an empty name goes out as "(Unknown)", so a
    // missing name survives the round trip.
    EXPECT_EQ(ContactNameFromXml("(Unknown)"), "");
    EXPECT_EQ(ContactNameFromXml("null"), "");
    EXPECT_EQ(ContactNameFromXml("Ann"), "Ann");
    EXPECT_EQ(ContactNameForXml(""), "(Unknown)");
    EXPECT_EQ(ContactNameForXml("Ann"), "Ann");
}

TEST(AndroidRules, MillisecondsAndFileTimes) {
    // 2009-05-01 08:30:00 UTC.
    const FileTime ft = UnixSecondsToFileTime(1241166600);
    EXPECT_EQ(UnixMsFromFileTime(ft), 1241166600000);
    EXPECT_EQ(FileTimeFromUnixMs(1241166600000), ft);
    // A tick is 100 nanoseconds, so 123 ms are 123 * 10000 = 1230000 ticks.
    EXPECT_EQ(FileTimeFromUnixMs(1241166600123).Ticks(), ft.Ticks() + 1230000);
    // Sub-millisecond ticks are dropped on the way out.
    EXPECT_EQ(UnixMsFromFileTime(FileTime::FromTicks(ft.Ticks() + 9999)), 1241166600000);
    // The two directions differ at zero: a zero FileTime means no time and gives 0, while 0 ms is
    // the real moment 1970-01-01 and gives a FileTime that is not zero.
    EXPECT_EQ(UnixMsFromFileTime(FileTime{}), 0);
    EXPECT_EQ(FileTimeFromUnixMs(0), UnixSecondsToFileTime(0));
    EXPECT_TRUE(FileTimeFromUnixMs(-11644473600001).IsZero());     // before 1601
    // Counted in ticks this value does not fit 64 bits; the result has to be no time, not a
    // wrapped date.
    EXPECT_TRUE(FileTimeFromUnixMs(INT64_MAX).IsZero());
    // The year 9999 is the last with a calendar time; a later date is no time at all.
    const FileTime last = FileTimeFromUnixMs(253402300799999);
    int64_t calendar = 0;
    EXPECT_FALSE(last.IsZero());
    EXPECT_TRUE(FileTimeToCalendarTime(last, calendar));
    EXPECT_TRUE(FileTimeFromUnixMs(253402300800000).IsZero());  // 10000-01-01
    EXPECT_TRUE(FileTimeFromUnixMs(900000000000000).IsZero());
    // The whole text has to be a number that fits 64 bits. Anything else gives no value, so a
    // missing date can be told from a date of 0.
    EXPECT_EQ(ParseDecimal("1241166600000"), 1241166600000);
    EXPECT_EQ(ParseDecimal("-5"), -5);
    EXPECT_EQ(ParseDecimal(""), std::nullopt);
    EXPECT_EQ(ParseDecimal("12x"), std::nullopt);
    EXPECT_EQ(ParseDecimal("null"), std::nullopt);
    EXPECT_EQ(ParseDecimal("99999999999999999999"), std::nullopt);
}

TEST(AndroidRules, LocalTimeTexts) {
    // The zone is fixed so that the expected texts do not depend on the machine: 08:30 UTC is
    // 10:30 in Berlin in May.
    test::ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(ReadableDate(1241166600000), "May 1, 2009 10:30:00 AM");   // summer time
    EXPECT_EQ(ReadableDate(1230768000000), "Jan 1, 2009 1:00:00 AM");    // winter time
    // Twelve hours after the line above: noon UTC is 13:00 in Berlin, shown as 1 PM.
    EXPECT_EQ(ReadableDate(1230811200000), "Jan 1, 2009 1:00:00 PM");
    EXPECT_EQ(ReadableDate(1230764400000), "Jan 1, 2009 12:00:00 AM");   // midnight
    // Takes seconds, where ReadableDate takes milliseconds.
    EXPECT_EQ(IsoLocalTime(1241166600), "2009-05-01T10:30:00+02:00");
    EXPECT_EQ(IsoLocalTime(1230768000), "2009-01-01T01:00:00+01:00");
    // 0 stands for no time here and gives an empty text, not a date in 1970.
    EXPECT_EQ(IsoLocalTime(0), "");
    test::ScopedTimeZone stJohns("America/St_Johns");  // a half-hour offset west of UTC
    // Midnight UTC less 3:30 is 20:30 on the day before, so the date and the year change too, and
    // the offset keeps its minutes.
    EXPECT_EQ(IsoLocalTime(1230768000), "2008-12-31T20:30:00-03:30");
}

// Feeds the text in pieces of the given size, which must be at least 1 or the loop would not
// advance. Finish has to follow the last piece: a reference cut off by the end of the text, such
// as "&#5535", is complete for the converter only then.
std::string Repair(const std::string& in, size_t chunk, uint64_t* replaced = nullptr) {
    CharRefRepair r;
    std::string out;
    for (size_t i = 0; i < in.size(); i += chunk) r.Feed(std::string_view(in).substr(i, chunk), out);
    r.Finish(out);
    if (replaced) *replaced = r.Replaced();
    return out;
}

// The count covers references turned into U+FFFD; a pair joined into one character adds nothing to
// it.
struct RepairCase {
    const char* in;
    const char* out;
    uint64_t replaced;
};

// Each case fed in chunks of every size.
template <size_t N>
void ExpectRepairs(const RepairCase (&cases)[N]) {
    for (const RepairCase& c : cases) {
        // Size 1 cuts between all bytes, and the last size passes the text whole, so a result that
        // depends on where a piece ends shows up here.
        for (size_t chunk = 1; chunk <= std::string_view(c.in).size(); ++chunk) {
            uint64_t replaced = 0;
            EXPECT_EQ(Repair(c.in, chunk, &replaced), c.out) << c.in << " in chunks of " << chunk;
            EXPECT_EQ(replaced, c.replaced) << c.in;
        }
    }
}

TEST(AndroidRules, SurrogateReferencesAreJoinedWhereverTheChunksSplit) {
    // 55357 is 0xD83D and 56832 is 0xDE00, the two halves of U+1F600. XML allows no reference to a
    // half, so a pair becomes one reference and a half alone becomes U+FFFD. After two high halves
    // the second is still free to pair with the low one that follows.
    const RepairCase cases[] = {
        {"a&#55357;&#56832;b", "a&#x1F600;b", 0},
        {"&#xD83D;&#xDE00;", "&#x1F600;", 0},
        {"&#xd83d;&#56832;", "&#x1F600;", 0},
        {"&#0055357;&#056832;", "&#x1F600;", 0},          // leading zeros
        {"&#55357;", "&#xFFFD;", 1},                      // lone high at the end
        {"&#55357;x", "&#xFFFD;x", 1},                    // high not followed by a low
        {"&#55357;&#55357;&#56832;", "&#xFFFD;&#x1F600;", 1},
        {"&#56832;", "&#xFFFD;", 1},                      // lone low
        {"&#55357;&amp;&#56832;", "&#xFFFD;&amp;&#xFFFD;", 2},
        {"&#0;&#1;&#xFFFE;&#1114112;&#99999999999999999999;", "&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;", 5},
        {"&#10;&#9;&#x41;&#128512;", "&#10;&#9;&#x41;&#128512;", 0},  // usable ones stay as they are
        {"&amp;&lt;&#;&#x;&#12a;& #1;", "&amp;&lt;&#;&#x;&#12a;& #1;", 0},  // not ours: untouched
        {"line\n&#55357;\n&#56832;", "line\n&#xFFFD;\n&#xFFFD;", 2},  // line breaks kept
        {"&#5535", "&#5535", 0},                          // cut at the end: passed on
    };
    ExpectRepairs(cases);
    // A run too long to be a reference is left to the parser.
    const std::string longRun = "&#" + std::string(40, '0') + "65;";
    // Leading zeros as such are accepted, as &#0055357; above shows; it is the length of this run
    // that leaves it unchanged.
    EXPECT_EQ(Repair(longRun, 7), longRun);
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The highest pair, below, gives 0x10FFFF, the last
    // code point there is.
    EXPECT_EQ(JoinSurrogates(0xD83D, 0xDE00), 0x1F600u);
    EXPECT_EQ(JoinSurrogates(0xDBFF, 0xDFFF), 0x10FFFFu);
}

TEST(AndroidRules, ReferencesInCommentsCDataAndInstructionsStayAsTheyAre) {
    // Inside these sections "&#" is plain text, so the repair has to follow where each one starts
    // and ends. In "--->" the third dash must not make it lose the two that belong to the end;
    // otherwise the reference after the comment would be taken for comment text and kept.
    const RepairCase cases[] = {
        {"<!-- &#55357; -->", "<!-- &#55357; -->", 0},
        {"<![CDATA[&#0;&#55357;&#56832;]]>", "<![CDATA[&#0;&#55357;&#56832;]]>", 0},
        {"<?pi &#56832;?>", "<?pi &#56832;?>", 0},
        // Ends with more of their own first byte still end; references count again after them.
        {"<!-- a --->&#0;", "<!-- a --->&#xFFFD;", 1},
        {"<![CDATA[x]]]>&#55357;&#56832;", "<![CDATA[x]]]>&#x1F600;", 0},
        {"<!-- -- > &#0; -->&#0;", "<!-- -- > &#0; -->&#xFFFD;", 1},
        {"<?x ? > &#0; ?>&#0;", "<?x ? > &#0; ?>&#xFFFD;", 1},
        // Markup that only starts like them is a tag; a lone high before a tag has no partner.
        {"<!DOCTYPE a>&#0;", "<!DOCTYPE a>&#xFFFD;", 1},
        {"<a b=\"&#0;\"/><!-&#0;", "<a b=\"&#xFFFD;\"/><!-&#xFFFD;", 2},
        {"&#55357;<b/>&#56832;", "&#xFFFD;<b/>&#xFFFD;", 2},
        {"&#55357<!--&#0;-->", "&#55357<!--&#0;-->", 0},
    };
    ExpectRepairs(cases);
}

// Finish matters here as well: only at the end is it known that a single byte or a high half will
// get no partner.
std::string FromUtf16(const std::string& in, bool bigEndian, size_t chunk) {
    Utf16ToUtf8 d(bigEndian);
    std::string out;
    for (size_t i = 0; i < in.size(); i += chunk)
        d.Feed(std::string_view(in).substr(i, chunk), out);
    d.Finish(out);
    return out;
}

TEST(AndroidRules, Utf16BecomesUtf8WhereverTheChunksSplit) {
    // The \xFF stands in a literal of its own before "b", since b is a hex digit and would be read
    // as part of the escape.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"<a b=\"x\"/>\n", "<a b=\"x\"/>\n"},
        {u"caf\u00e9 \u674e \U0001F600!", "caf\xC3\xA9 \xE6\x9D\x8E \xF0\x9F\x98\x80!"},
        // A half without its partner becomes a byte no UTF-8 has, for the parser to refuse.
        {std::u16string(u"a") + char16_t(0xD83D) + u"b", "a\xFF" "b"},
        {std::u16string(u"a") + char16_t(0xDE00), "a\xFF"},
        {std::u16string(u"a") + char16_t(0xD83D), "a\xFF"},
    };
    for (const auto& [units, utf8] : cases) {
        for (const bool big : {false, true}) {
            const std::string bytes = test::Utf16Bytes(units, big);
            // Size 1 splits even the two bytes of one unit, and size 2 splits a surrogate pair
            // between its halves.
            for (size_t chunk = 1; chunk <= bytes.size(); ++chunk)
                EXPECT_EQ(FromUtf16(bytes, big, chunk), utf8) << utf8 << " chunk " << chunk;
        }
    }
    // The length is given because a plain literal would end at the zero byte. The third byte is
    // half a unit and comes out as \xFF.
    EXPECT_EQ(FromUtf16(std::string("a\0b", 3), false, 1), "a\xFF");  // an odd byte at the end

    // mark receives the number of bytes of the byte order mark to skip. It starts at 9 so that a
    // call that does not set it is noticed.
    size_t mark = 9;
    EXPECT_EQ(DetectUtf16("\xFF\xFE<\0", mark), Utf16Order::Little);
    EXPECT_EQ(mark, 2u);
    EXPECT_EQ(DetectUtf16("\xFE\xFF\0<", mark), Utf16Order::Big);
    EXPECT_EQ(mark, 2u);
    // Without a mark the order is told by where the zero bytes stand around "<" and "?", and there
    // is nothing to skip.
    EXPECT_EQ(DetectUtf16(std::string("<\0?\0", 4), mark), Utf16Order::Little);
    EXPECT_EQ(mark, 0u);
    EXPECT_EQ(DetectUtf16(std::string("\0<\0?", 4), mark), Utf16Order::Big);
    EXPECT_EQ(DetectUtf16("<?xml", mark), Utf16Order::None);
    EXPECT_EQ(DetectUtf16("\xEF\xBB\xBF<", mark), Utf16Order::None);
    // One byte is too little to tell an order, so the answer is None.
    EXPECT_EQ(DetectUtf16("<", mark), Utf16Order::None);
}

TEST(AndroidRules, ThePhoneBackupsFinalLineFeedStaysBehind) {
    // The last line feed goes unless a carriage return stands before it, and at most one goes.
    const std::pair<std::string, std::string> cases[] = {
        {"hello\n", "hello"},         // the line feed a phone backup adds
        {"two\nlines\n", "two\nlines"},
        {"blank\n\n", "blank\n"},      // only the one the backup added
        {"\n", ""},
        {"typed\r\n", "typed\r\n"},   // a line break typed in the window
        {"none", "none"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WithoutBackupLineFeed(in), out) << in;
}

TEST(AndroidRules, BytesThatAreNoCharacterOfTheCodePageAreCounted) {
    SetCodePage("UTF-8");
    size_t invalid = 0;
    EXPECT_EQ(AnsiToUtf8("ok \xC3\xA9", invalid), "ok \xC3\xA9");
    EXPECT_EQ(invalid, 0u);
    // \xFF is valid nowhere in UTF-8, and \xC3 at the end lacks its second byte; each becomes one
    // U+FFFD and counts once. The function adds to the counter and does not reset it, which is why
    // it still reads 2 after the good text below.
    EXPECT_EQ(AnsiToUtf8("a\xFF b\xC3", invalid), "a\xEF\xBF\xBD b\xEF\xBF\xBD");
    EXPECT_EQ(invalid, 2u);
    // The input may hold U+FFFD itself, so faults cannot be counted by looking for it in the
    // result.
    EXPECT_EQ(AnsiToUtf8("\xEF\xBF\xBD", invalid), "\xEF\xBF\xBD");  // a real U+FFFD is no fault
    EXPECT_EQ(invalid, 2u);
    ASSERT_TRUE(SetCodePage("US-ASCII"));  // no byte above 0x7F is a character
    invalid = 0;
    EXPECT_EQ(AnsiToUtf8("caf\xE9 \x81", invalid), "caf\xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_EQ(invalid, 2u);
    // This call passes no counter. Had the converter kept hold of the one from the call before,
    // invalid would now be 3.
    AnsiToUtf8("\x81");  // the counter is taken off the converter again
    EXPECT_EQ(invalid, 2u);
    SetCodePage("UTF-8");
}

TEST(AndroidRules, AttributeEscaping) {
    // The texts are std::string because one input has a zero byte inside, where a C string would
    // end.
    struct Case {
        std::string in;
        std::string out;
        size_t dropped;
    };
    // Tab and line breaks become references because an XML parser turns raw ones in an attribute
    // into spaces. Control characters that XML 1.0 forbids are dropped and counted: the zero byte,
    // \x01 and \x1f make 3, while \x7f is allowed and stays.
    const Case cases[] = {
        {"plain", "plain", 0},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f", 0},
        {"l1\r\nl2\tx", "l1&#13;&#10;l2&#9;x", 0},
        {std::string("n\0ul\x01\x1f", 6) + "\x7f", "nul\x7f", 3},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD", 2},  // U+FFFE, U+FFFF go
        {"\xF0\x9F\x98\x80 caf\xC3\xA9", "\xF0\x9F\x98\x80 caf\xC3\xA9", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(AppendXmlAttribute(out, c.in), c.dropped) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(AndroidRules, CsvQuoting) {
    // The apostrophe is put in before the quoting, so it ends up inside the quotes, as in the
    // "\rx" case. A text that starts with + or - is spared when the rest reads as a phone number:
    // "-2+3" has a second sign inside and is not spared. Only the first character is looked at, so
    // " =1" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" spaces kept ", " spaces kept "},
        {"+4917012345", "+4917012345"},
        // What a spreadsheet would evaluate gets an apostrophe; phone numbers stay as they are.
        {"=HYPERLINK(\"http://x\",\"click\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\""},
        {"=1+1", "'=1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},  // a sum is no phone number
        {"-x", "'-x"},
        {"+49 (151) 123-456/7.8", "+49 (151) 123-456/7.8"},
        {"-", "-"},
        {"+", "+"},
        {"a=b", "a=b"},
        {" =1", " =1"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
    // Only the top folder is replaced by its display name; subfolders and unknown folders are kept
    // as they are.
    EXPECT_EQ(CsvFolder("Sentedbox\\Old"), "Sent Items\\Old");
    EXPECT_EQ(CsvFolder("inbox"), "Inbox");
    EXPECT_EQ(CsvFolder("Wastebox"), "Deleted Items");
    EXPECT_EQ(CsvFolder("Elsewhere"), "Elsewhere");
}

TEST(AndroidRules, SmsElementsToRecordsAndBack) {
    test::ScopedTimeZone berlin("Europe/Berlin");
    SetCodePage("UTF-8");
    AndroidSms in;
    in.type = 2;
    in.address = "+1";
    in.contactName = "(Unknown)";
    in.body = "hi \xF0\x9F\x98\x80";
    in.date = 1241166600000;
    in.read = true;
    CSmsRec rec;
    CSmsRecRecipients recipients;
    size_t substituted = 0;
    // Type 2 is a sent message, so the own number "+900" becomes the sender and the element's
    // address goes into the recipients.
    ASSERT_TRUE(RecordFromAndroidSms(in, "+900", rec, recipients, substituted));
    EXPECT_EQ(rec.Folder, "Sentedbox");
    EXPECT_EQ(rec.MsgClass, "IPM.SMStext");
    EXPECT_EQ(rec.SendAddress, "+900");
    EXPECT_EQ(rec.Sender, "");
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients[0].RecAddress, "+1");
    EXPECT_EQ(recipients[0].RecName, "");
    EXPECT_EQ(recipients[0].RecFlag, 1);
    // The record keeps whole seconds, the element milliseconds: 1241166600000 / 1000.
    EXPECT_EQ(rec.DTime, 1241166600);
    EXPECT_EQ(rec.MTime, 1241166600);
    EXPECT_EQ((FileTime{rec.LWDTime, rec.HWDTime}), UnixSecondsToFileTime(1241166600));
    EXPECT_EQ(rec.MsgFlag, 1);
    // Bytes, not characters: "hi " takes 3 and the emoji 4 in UTF-8.
    EXPECT_EQ(rec.MsgSize, 7);
    EXPECT_EQ(substituted, 0u);

    // Back out: the phone's own message goes once per recipient, with the recipient's name.
    recipients.push_back(CSmsRecRecipient{0, "+2", "Bo", 1, 0});
    // An element has room for one address, so two recipients make two elements with the same text
    // and date.
    const auto out = SmsElementsFor(rec, recipients, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].address, "+1");
    EXPECT_EQ(out[0].contactName, "(Unknown)");
    EXPECT_EQ(out[1].address, "+2");
    EXPECT_EQ(out[1].contactName, "Bo");
    EXPECT_EQ(out[1].date, 1241166600000);
    EXPECT_TRUE(out[1].read);
    EXPECT_EQ(out[1].body, in.body);
    // Without recipients there is still one element, so a draft with no address yet is not lost.
    EXPECT_EQ(SmsElementsFor(rec, {}, 3).size(), 1u);

    // A received message: the sender is the other party; no time at all gives date 0.
    in.type = 1;
    in.contactName = "Ann";
    in.date.reset();
    // rec and recipients still hold the sent message, so the empty list below shows that the call
    // clears what was there.
    ASSERT_TRUE(RecordFromAndroidSms(in, "+900", rec, recipients, substituted));
    EXPECT_EQ(rec.Folder, "Inbox");
    EXPECT_EQ(rec.SendAddress, "+1");
    EXPECT_EQ(rec.Sender, "Ann");
    EXPECT_TRUE(recipients.empty());
    EXPECT_EQ(rec.DTime, 0);
    // The two halves joined by OR are 0 only when both are 0.
    EXPECT_EQ(rec.LWDTime | rec.HWDTime, 0u);
    const auto back = SmsElementsFor(rec, recipients, 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].address, "+1");
    EXPECT_EQ(back[0].contactName, "Ann");
    EXPECT_EQ(back[0].date, 0);

    // No folder belongs to type 7, so the element is refused.
    in.type = 7;
    EXPECT_FALSE(RecordFromAndroidSms(in, "+900", rec, recipients, substituted));

    // A code page that cannot hold the emoji substitutes and counts it.
    ASSERT_TRUE(SetCodePage("windows-1252"));
    in.type = 1;
    in.body = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    substituted = 0;
    ASSERT_TRUE(RecordFromAndroidSms(in, "", rec, recipients, substituted));
    // In this code page the accented letter is the single byte \xE9. The emoji becomes one \x1A
    // and counts once, although it takes four bytes in the input.
    EXPECT_EQ(rec.Subject, "caf\xE9 \x1A");
    EXPECT_EQ(substituted, 1u);
    // Later tests rely on UTF-8 being the code page again.
    SetCodePage("UTF-8");
}

}  // namespace
}  // namespace parvox
