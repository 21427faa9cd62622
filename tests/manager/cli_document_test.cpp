// `parvox export` of documents: the form by name or --format, what --folder, --contact,
// --search, --from, --to and --paper choose, and the usage errors of options that do not fit.
#include "cli/cli.h"
#include "tests/manager/db_fixture.h"

#include <cstdio>
#include <sstream>

namespace parvox {
namespace {

using test::AddMessage;
using test::TransferBytes;

// Runs `cli::Run` inside the test process on a temporary database and judges each export by its
// exit status, its two output streams and the file it writes. SetUp imports three messages, and
// Run clears the streams so that a test sees one call's output at a time. PDF files are read back
// as text by outside tools through Command, web pages directly. A table of ill-fitting options
// then has to end in status 2 without leaving a file.
constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// Returns what a shell command prints to standard output. The exit status is dropped and a failed
// popen gives an empty string, so a missing tool shows up only as expected text not being found.
std::string Command(const std::string& line) {
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
        TransferBytes b;
        // The messages lie exactly one day apart, at 10:30 on 1, 2 and 3 May, so a day given to
        // --from falls cleanly between two of them.
        AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>", "hello <b>Ann</b>");
        AddMessage(b, "Sentedbox", kMay1 + 86400, "\"Ann\" <+1> 1", "\"Me\" <+900>", "reply");
        AddMessage(b, "Inbox", kMay1 + 2 * 86400, "\"Me\" <+900> 1", "\"Bo\" <+2>", "birthday");
        test::WriteAll(dir.File("in.pvx"), b.File(3));
        ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0) << err.str();
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", dir.File("db.smsdb")});
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in, false);
    }
    test::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(DocumentCommands, TheNamePicksTheFormAndTheOptionsTheMessages) {
    // The ending is in capitals and still picks PDF. Contact +1 takes in both directions: Ann's
    // message and the reply to her make 2, and Bo's is left out.
    ASSERT_EQ(Run({"export", dir.File("ann.PDF"), "--contact", "+1", "--paper", "letter"}), 0)
        << err.str();
    EXPECT_EQ(out.str(), "Saved 2 messages on 1 page as a PDF.\n");
    EXPECT_EQ(err.str(), "");
    const std::string text = Command("pdftotext -layout '" + dir.File("ann.PDF") + "' -");
    EXPECT_NE(text.find("Conversation with Ann (+1)"), std::string::npos) << text;
    EXPECT_NE(text.find("hello <b>Ann</b>"), std::string::npos) << text;
    EXPECT_EQ(text.find("birthday"), std::string::npos) << text;
    EXPECT_NE(Command("pdfinfo '" + dir.File("ann.PDF") + "'").find("letter"), std::string::npos);

    // The folder drops the reply and the date drops Ann's message of 1 May, which leaves Bo's of 3
    // May.
    ASSERT_EQ(Run({"export", dir.File("inbox.htm"), "--folder", "inbox", "--from", "2009-05-02"}), 0)
        << err.str();
    EXPECT_EQ(out.str(), "Saved 1 message as a web page.\n");
    const std::string html = test::ReadAll(dir.File("inbox.htm"));
    EXPECT_NE(html.find("birthday"), std::string::npos);
    EXPECT_EQ(html.find("hello"), std::string::npos);

    // An explicit --format outranks the ending, here .txt.
    ASSERT_EQ(Run({"export", "--format", "html", dir.File("found.txt"), "--search", "birthday"}), 0)
        << err.str();
    // The literal is split because the b of birthday is a hex digit and would be read as part of
    // the \x9C escape.
    EXPECT_NE(test::ReadAll(dir.File("found.txt")).find("<h1>Search for \xE2\x80\x9C" "birthday"),
              std::string::npos);

    ASSERT_EQ(Run({"export", dir.File("all.html")}), 0) << err.str();
    EXPECT_EQ(out.str(), "Saved 3 messages as a web page.\n");
}

TEST_F(DocumentCommands, OptionsThatDoNotFitAreUsageErrors) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"export", "x.pvx", "--folder", "Inbox"}, "--folder applies to a document (pdf, html) only"},
        {{"export", "x.csv", "--paper", "a4"}, "--paper applies to a document (pdf, html) only"},
        {{"export", "x.html", "--paper", "a4"}, "--paper applies to pdf only"},
        {{"export", "x.pdf", "--paper", "a5"}, "--paper must be a4 or letter"},
        {{"export", "x.pdf", "--folder", "Inbox", "--contact", "+1"},
         "give one of --folder, --contact and --search"},
        {{"export", "x.pdf", "--folder", "Attic"}, "unknown folder 'Attic'"},
        {{"export", "x.pdf", "--from", "2009-5-1"}, "is no day"},
        {{"export", "x.pdf", "--from", "2009-05-02", "--to", "2009-05-01"}, "before they begin"},
        {{"export", "x.pdf", "--format", "docx"}, "--format must be transfer, text, xml, csv, pdf or html"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(Run(args), 2) << args[1];
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        // Each case has its target in args[1]. The path is relative, so this looks in the working
        // directory, not in the temporary one.
        EXPECT_FALSE(std::filesystem::exists(args[1]));
    }
}

}  // namespace
}  // namespace parvox
