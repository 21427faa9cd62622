// The pure pieces under the MMS import and export: base64 in pieces, the filter that lifts the
// parts' data out of the XML, SHA-256, the rules for boxes, dates, names and texts, the
// attribute lists the tables keep, and the names and sizes people see and save under.
#include "manager/database/mms_attributes.h"
#include "manager/database/mms_digest.h"
#include "manager/database/mms_parts.h"
#include "manager/formats/android_mms_map.h"
#include "manager/formats/attachment_files.h"
#include "manager/formats/base64.h"
#include "manager/formats/part_data_diverter.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace parvox {
namespace {

// Decodes text fed in pieces of `step` bytes; "!" marks a broken text.
std::string Decode(std::string_view text, size_t step) {
    Base64Decoder d;
    std::string out;
    for (size_t at = 0; at < text.size(); at += step) d.Feed(text.substr(at, step), out);
    return d.Finish(out) ? out : out + "!";
}

TEST(Base64, DecodesInPiecesSplitAnywhere) {
    const std::pair<const char*, std::string> cases[] = {
        // RFC 4648's vectors.
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        // Line breaks and spaces anywhere are skipped.
        {"Zm9v\r\nYmFy\n", "foobar"},
        {" Z m 9 v ", "foo"},
        {"Zm9vYg=\n=", "foob"},
        // Unpadded ends give their bytes, as lenient decoders do.
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        // All 256 byte values through "+" and "/".
        {"+/8=", "\xfb\xff"},
        // Broken: a character outside the alphabet (the bytes before stand), text after the
        // padding, padding too early, one lone character at the end.
        {"Zm9v!Zm9v", "foo!"},
        {"Zm9vYg==Zm9v", "foob!"},
        {"Zg===", "f!"},
        {"Z===", "!"},
        {"Zm9vY", "foo!"},
        {"Zm9v-_", "foo!"},
    };
    for (const auto& [text, bytes] : cases)
        for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{1000}})
            EXPECT_EQ(Decode(text, step), bytes) << text << " in pieces of " << step;
}

TEST(Base64, EncoderAndDecoderAgreeOnEveryLengthAndSplit) {
    std::mt19937 random(7);
    for (size_t length = 0; length < 70; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        Base64Encoder e;
        std::string text;
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = random() % 5;
            e.Feed(std::string_view(bytes).substr(at, n), text);
            at += n;
        }
        e.Finish(text);
        EXPECT_EQ(text, EncodeBase64(bytes)) << length;
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(Decode(text, 1 + length % 7), bytes) << length;
    }
}

TEST(Sha256, KnownDigestsWholeAndInPieces) {
    Sha256Stream s;
    EXPECT_EQ(Sha256Hex(s.Finish()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    for (const char* piece : {"a", "b", "c"}) s.Feed(piece);
    EXPECT_EQ(Sha256Hex(s.Finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    s.Feed("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    EXPECT_EQ(Sha256Hex(s.Finish()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, PartsDigestTellsTypesBytesAndOrderApart) {
    auto digest = [](std::vector<std::pair<std::string, std::string>> parts) {
        MmsPartsDigest d;
        for (const auto& [type, bytes] : parts) {
            Sha256Stream s;
            s.Feed(bytes);
            d.AddPart(type, s.Finish());
        }
        return Sha256Hex(d.Finish());
    };
    const std::string base = digest({{"image/png", "A"}, {"text/plain", "hi"}});
    EXPECT_EQ(digest({{"image/png", "A"}, {"text/plain", "hi"}}), base);
    EXPECT_NE(digest({{"image/png", "B"}, {"text/plain", "hi"}}), base);
    EXPECT_NE(digest({{"image/jpeg", "A"}, {"text/plain", "hi"}}), base);
    EXPECT_NE(digest({{"text/plain", "hi"}, {"image/png", "A"}}), base);
    EXPECT_NE(digest({{"image/png", "A"}}), base);
    // The type's length goes in first: moving bytes between type and data changes the digest.
    EXPECT_NE(digest({{"ab", ""}}), digest({{"a", "b"}}));
}

// What the filter handed its sink, as one text: "<token>[bytes]" or "<token>[bytes]!" when
// broken.
class RecordingSink : public PartDataSink {
public:
    bool Begin(uint64_t token) override {
        log += std::to_string(token) + "[";
        return true;
    }
    bool Bytes(std::string_view bytes) override {
        log.append(bytes);
        return stopAfter == 0 || log.size() < stopAfter;
    }
    bool End(bool broken) override {
        log += broken ? "]!" : "]";
        return true;
    }
    std::string log;
    size_t stopAfter = 0;
};

struct Diverted {
    std::string parserSees;
    std::string sink;
    std::optional<std::string> failure;
};

Diverted Divert(std::string_view xml, size_t step, uint64_t maxBytes = 1 << 20) {
    RecordingSink sink;
    PartDataDiverter d(sink, maxBytes);
    Diverted r;
    for (size_t at = 0; at < xml.size() && !d.Stopped(); at += step)
        d.Feed(xml.substr(at, step), r.parserSees);
    d.Finish();
    r.sink = sink.log;
    r.failure = d.Failure();
    return r;
}

TEST(PartDataDiverter, LiftsOnlyThePartsDataOutWhereverThePiecesEnd) {
    struct Case {
        const char* xml;
        const char* parserSees;
        const char* sink;
    };
    const Case cases[] = {
        {"<part ct=\"a\" data=\"Zm9v\" />", "<part ct=\"a\" data=\"0\" />", "0[foo]"},
        {"<part data='Zm9v' text=\"x\"/><part data=\"YmFy\"/>",
         "<part data='0' text=\"x\"/><part data=\"1\"/>", "0[foo]1[bar]"},
        // Whitespace around "=", attributes with ">" in their values, line breaks in the data.
        {"<part\n name=\"a>b\" data =\n \"Zm9v\nYmFy\"/>", "<part\n name=\"a>b\" data =\n \"0\"/>",
         "0[foobar]"},
        // References in the data: whitespace and alphabet characters count.
        {"<part data=\"Zm9v&#10;Ym&#70;y\"/>", "<part data=\"0\"/>", "0[foobar]"},
        {"<part data=\"Zm9v&amp;\"/>", "<part data=\"0\"/>", "0[foo]!"},
        // Broken base64: the sink hears so at the end of the value.
        {"<part data=\"Zm9v!!\"/>", "<part data=\"0\"/>", "0[foo]!"},
        // Not a part's data: other elements, other attributes, names that only begin alike.
        {"<parts data=\"Zm9v\"/><sms data=\"Zm9v\"/><part database=\"Zm9v\"/>",
         "<parts data=\"Zm9v\"/><sms data=\"Zm9v\"/><part database=\"Zm9v\"/>", ""},
        // Markup that holds no tags: comments, CDATA, processing instructions, end tags.
        {"<!-- <part data=\"Zm9v\"/> --><![CDATA[<part data=\"Zm9v\"/>]]>"
         "<?pi <part data=\"Zm9v\"/> ?></part><part data=\"YmFy\"/>",
         "<!-- <part data=\"Zm9v\"/> --><![CDATA[<part data=\"Zm9v\"/>]]>"
         "<?pi <part data=\"Zm9v\"/> ?></part><part data=\"0\"/>",
         "0[bar]"},
        // A comment's end needs two dashes; a lone one goes on.
        {"<!-- a -> <part data=\"Zm9v\"/> --><part data=\"\"/>",
         "<!-- a -> <part data=\"Zm9v\"/> --><part data=\"0\"/>", "0[]"},
        // A value the file never closes ends broken with the file.
        {"<part data=\"Zm9vYmFy", "<part data=\"0", "0[foobar]!"},
    };
    for (const Case& c : cases) {
        for (size_t step : {size_t{1}, size_t{2}, size_t{7}, size_t{4096}}) {
            const Diverted d = Divert(c.xml, step);
            EXPECT_EQ(d.parserSees, c.parserSees) << c.xml << " / " << step;
            EXPECT_EQ(d.sink, c.sink) << c.xml << " / " << step;
            EXPECT_FALSE(d.failure) << c.xml << ": " << *d.failure;
        }
    }
}

TEST(PartDataDiverter, FailsAsTheParserWouldAndPastTheSizeLimit) {
    const std::pair<const char*, const char*> cases[] = {
        {"<smses>\n<part data=\"Zm<9v\"/>", "line 2: not well-formed (invalid token)"},
        {"<smses>\n\n<part data=\"Zm&nbsp;9v\"/>", "line 3: undefined entity"},
        {"<smses>\n<part data=\"Zm&#10 \"/>", "line 2: not well-formed (invalid token)"},
        // The limit is on decoded bytes: 12 characters make 9 bytes, over 8.
        {"<smses>\r\n<part data=\"\r\nZm9vYmFy\r\nYmF6\"/>", "line 4: an attachment larger than 0 MiB"},
    };
    for (const auto& [xml, failure] : cases) {
        for (size_t step : {size_t{1}, size_t{3}, size_t{4096}}) {
            const Diverted d = Divert(xml, step, 8);
            ASSERT_TRUE(d.failure) << xml;
            EXPECT_EQ(*d.failure, failure) << xml << " / " << step;
        }
    }
}

TEST(PartDataDiverter, CountsTheLineBreaksTheParserNeverSees) {
    RecordingSink sink;
    PartDataDiverter d(sink, 1 << 20);
    std::string out;
    d.Feed("<part data=\"Zm9v\r\nYm\rFy\nYmF6\"/>\n<part data=\"\"/><part data=\"Zg\n==\"/>", out);
    EXPECT_EQ(d.Values(), 3u);
    EXPECT_EQ(d.LineBreaksIn(0), 3u);  // CR LF, CR and LF: three, as the parser counts them
    EXPECT_EQ(d.LineBreaksIn(2), 1u);  // asking past a value drops it
    EXPECT_EQ(d.LineBreaksIn(1), 0u);
}

TEST(PartDataDiverter, StopsWhenTheSinkSaysSo) {
    RecordingSink sink;
    sink.stopAfter = 3;
    PartDataDiverter d(sink, 1 << 20);
    std::string out;
    d.Feed("<part data=\"Zm9vYmFy\"/><part data=\"Zm9v\"/>", out);
    EXPECT_TRUE(d.Stopped());
    EXPECT_FALSE(d.Failure());  // the sink keeps its own reason
}

TEST(MmsRules, BoxesDatesAndAddressTypes) {
    const std::pair<int64_t, const char*> boxes[] = {
        {1, "Inbox"}, {2, "Sentedbox"}, {3, "Draft"}, {4, "Outbox"},
        {0, nullptr}, {5, nullptr},     {6, nullptr}, {-1, nullptr},
    };
    for (const auto& [box, key] : boxes) {
        const char* got = FolderKeyForMmsBox(box);
        EXPECT_EQ(got ? std::string(got) : "none", key ? key : "none") << box;
    }
    EXPECT_STREQ(FolderKeyForOtherMmsBox(true), "Sentedbox");
    EXPECT_STREQ(FolderKeyForOtherMmsBox(false), "Inbox");

    const std::pair<int64_t, int64_t> dates[] = {
        {1699990100000, 1699990100000},  // milliseconds, as most apps write
        {1699990100, 1699990100000},     // seconds
        {99999999999, 99999999999000},   // the largest taken as seconds
        {100000000000, 100000000000},    // the smallest taken as milliseconds (1973)
        {0, 0},
    };
    for (const auto& [date, ms] : dates) EXPECT_EQ(MmsDateToUnixMs(date), ms) << date;

    const std::pair<int64_t, int> types[] = {{151, 1}, {130, 2}, {129, 3}, {137, 0}, {0, 0}, {152, 0}};
    for (const auto& [addr, rec] : types) EXPECT_EQ(RecipientTypeForAddr(addr), rec) << addr;
}

TEST(MmsRules, NamesGoWithTheirAddressesOnlyWhenTheyMatchOneForOne) {
    using Names = std::map<std::string, std::string>;
    const std::tuple<const char*, const char*, Names> cases[] = {
        {"+1", "Ann", {{"+1", "Ann"}}},
        {"+1", "Smith, Ann", {{"+1", "Smith, Ann"}}},  // one address takes the whole name
        {"+1~+2", "Ann, Bo", {{"+1", "Ann"}, {"+2", "Bo"}}},
        {"+1~+2~+3", "Ann,(Unknown),null", {{"+1", "Ann"}}},
        {"+1~+2", "Smith, Ann, Bo", {}},  // a comma in a name: no guessing
        {"+1~+2", "null", {}},
        {"+1", "(Unknown)", {}},
        {"", "", {}},
    };
    for (const auto& [address, names, expected] : cases)
        EXPECT_EQ(NamesByAddress(address, names), expected) << address << " / " << names;
}

TEST(MmsRules, TheTextIsTheSubjectThenTheTextPartsInSeqOrder) {
    const std::tuple<const char*, std::vector<MmsTextPiece>, const char*> cases[] = {
        {"null", {{1, "b"}, {0, "a"}}, "a\nb"},
        {"Hi", {{0, "there"}}, "Hi\nthere"},
        {"", {}, ""},
        {"null", {{2, "x"}, {2, "y"}, {1, ""}}, "x\ny"},  // one seq keeps file order; empty adds nothing
        {"Only", {}, "Only"},
    };
    for (const auto& [subject, pieces, text] : cases)
        EXPECT_EQ(ComposeMmsText(subject, pieces), text) << subject;
}

TEST(MmsRules, DroppedThreadMembersTakeTheirNamesAlong) {
    MmsAttributes a = {{"address", "+1~+2~+3"}, {"contact_name", "Ann, Bo, Cy"}, {"x", "y"}};
    DropMmsThreadMembers(a, {"+2"});
    EXPECT_EQ(a, (MmsAttributes{{"address", "+1~+3"}, {"contact_name", "Ann, Cy"}, {"x", "y"}}));
    // Names that do not match one for one stay as they were.
    MmsAttributes b = {{"address", "+1~+2"}, {"contact_name", "Smith, Ann, Bo"}};
    DropMmsThreadMembers(b, {"+1"});
    EXPECT_EQ(b, (MmsAttributes{{"address", "+2"}, {"contact_name", "Smith, Ann, Bo"}}));
    MmsAttributes c = {{"address", "+1"}};
    DropMmsThreadMembers(c, {"+9"});
    EXPECT_EQ(c, (MmsAttributes{{"address", "+1"}}));
}

TEST(MmsRules, StoredAddressesHaveNoLineBreaks) {
    SetCodePage("UTF-8");
    uint64_t breaks = 0;
    size_t substituted = 0;
    EXPECT_EQ(StoredMmsText("+1\r\n2", breaks, substituted), "+1  2");
    EXPECT_EQ(breaks, 2u);
}

TEST(MmsAttributes, PackedListsComeBackAsTheyWent) {
    const MmsAttributes lists[] = {
        {},
        {{"seq", "0"}, {"ct", "image/jpeg"}, {"name", "null"}},
        {{"text", ""}, {"cid", "<a=b>"}, {"x", "line\nbreak \xC3\xA4"}},
    };
    for (const MmsAttributes& a : lists) EXPECT_EQ(UnpackMmsAttributes(PackMmsAttributes(a)), a);
    const MmsAttributes a = {{"name", "null"}, {"fn", "a.jpg"}};
    EXPECT_EQ(MmsValue(a, "name"), "");
    EXPECT_EQ(MmsValue(a, "fn"), "a.jpg");
    EXPECT_EQ(MmsValue(a, "cl"), "");
    ASSERT_NE(FindMmsAttribute(a, "name"), nullptr);
    EXPECT_EQ(*FindMmsAttribute(a, "name"), "null");
}

MmsPart PartNamed(std::string name, std::string fileName = {}, std::string location = {},
                  std::string id = {}, int64_t seq = 3) {
    MmsPart p;
    p.name = std::move(name);
    p.fileName = std::move(fileName);
    p.contentLocation = std::move(location);
    p.contentId = std::move(id);
    p.seq = seq;
    return p;
}

TEST(MmsNames, ThePartsNameIsItsFirstGivenName) {
    const std::pair<MmsPart, const char*> cases[] = {
        {PartNamed("IMG.jpg", "f.jpg", "l.jpg", "<i>"), "IMG.jpg"},
        {PartNamed(" ", "f.jpg", "l.jpg"), "f.jpg"},
        {PartNamed("", "", "l.jpg", "<i>"), "l.jpg"},
        {PartNamed("", "", "", "<image1>"), "image1"},
        {PartNamed("", "", "", "<>"), "part 3"},
        {PartNamed(""), "part 3"},
    };
    for (const auto& [part, name] : cases) EXPECT_EQ(MmsPartName(part), name);
}

TEST(MmsNames, SavedNamesStayInTheirFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"IMG_2041.jpg", "IMG_2041.jpg"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"/abs/path.png", "_abs_path.png"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"..", "_."},
        {".hidden", "_hidden"},
        {"-rf", "_rf"},
        {"esc\x1b[2Jx\x7f\xc2\x85.txt", "esc_[2Jx__.txt"},
        {"Grüße.vcf", "Grüße.vcf"},
        {".", "_"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(SafeAttachmentFileName(PartNamed(name)), safe) << name;
    // A part without any name is saved by its seq.
    EXPECT_EQ(SafeAttachmentFileName(PartNamed("")), "part 3");
    // Long names are cut to 200 bytes, the extension kept, no character cut in half.
    std::string withUmlauts;
    for (int i = 0; i < 150; ++i) withUmlauts += "\xC3\xA4";
    const std::string cut = SafeAttachmentFileName(PartNamed(withUmlauts + ".jpeg"));
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.substr(cut.size() - 5), ".jpeg");
    EXPECT_EQ(cut.size() % 2, 1u);  // whole two-byte characters and ".jpeg"
}

TEST(MmsNames, NumberedNamesKeepTheExtension) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"a.jpg", 1, "a.jpg"},   {"a.jpg", 2, "a (2).jpg"}, {"a", 3, "a (3)"},
        {"a.b.c", 2, "a.b (2).c"}, {"_hidden", 2, "_hidden (2)"},
    };
    for (const auto& [name, n, numbered] : cases) EXPECT_EQ(NumberedFileName(name, n), numbered);
}

TEST(MmsNames, SizesTypesAndLabels) {
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "0 bytes"},       {1, "1 byte"},        {1023, "1023 bytes"}, {1024, "1 KB"},
        {186368, "182 KB"},   {1048575, "1024 KB"}, {1048576, "1.0 MB"},  {4928307, "4.7 MB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(AttachmentSizeText(bytes), text) << bytes;

    const std::pair<const char*, bool> types[] = {
        {"image/jpeg", true},  {"text/plain", false}, {"Text/Plain; charset=utf-8", false},
        {"application/smil", false}, {"text/x-vCard", true}, {"", true},
    };
    for (const auto& [type, attachment] : types) EXPECT_EQ(IsMmsAttachmentType(type), attachment) << type;

    MmsPart p = PartNamed("IMG_2041.jpg");
    p.contentType = "IMAGE/JPEG; name=x";
    p.size = 186368;
    EXPECT_EQ(AttachmentLabel(p), "[image/jpeg IMG_2041.jpg 182 KB]");
    p.unreadable = true;
    p.size = 0;
    EXPECT_EQ(AttachmentLabel(p), "[image/jpeg IMG_2041.jpg unreadable]");
}

}  // namespace
}  // namespace parvox
