// What `parvox` puts on a terminal: the user's own arguments quoted in its error messages, the
// format characters of stored texts in `page` and `search`, and a text's own bytes that look
// like the search's match marks. None of them reaches the terminal raw.
#include "cli/cli.h"
#include "tests/manager/db_fixture.h"

#include <sstream>

namespace parvox {
namespace {

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

// Bytes a terminal acts on or turns text around with: ESC, BEL, CSI as a C1 character and as a
// lone byte, and the right-to-left override.
const char* const kRaw[] = {"\x1b", "\x07", "\xc2\x9b", "\x9b", "\u202e"};

class CliTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", dir.File("db.smsdb")});
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in);
    }
    // The line of the message whose MsgID column is `id`.
    std::string Row(const std::string& id) const {
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            size_t at = 0;
            for (int column = 0; column < 3; ++column) at = line.find('\t', at) + 1;
            if (line.compare(at, id.size() + 1, id + "\t") == 0) return line;
        }
        return "no row " + id;
    }

    test::TempDir dir;
    std::ostringstream out, err;
};

TEST_F(CliTerminal, ArgumentsQuotedInErrorsAreEscaped) {
    const std::string evil = "\x1b]0;owned\x07\x1b[2J\u202e";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J\\u202e";
    test::WriteAll(dir.File("x.pvx"), test::TransferBytes().File(0));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"search", "word", "--from", evil}, 2},
        {{"search", "word", "--to", evil}, 2},
        {{"search", "word", "--folder", evil}, 2},
        {{"page", "--folder", evil}, 2},
        {{"edit", evil, "text"}, 2},
        {{"delete", "1", evil, "--yes"}, 2},
        {{"page", "--folder", "Inbox", "--" + evil}, 2},
        {{evil}, 2},
        {{"--codepage", evil, "tree"}, 2},
        {{"import", dir.File(evil + ".pvx")}, 1},
        {{"import", "--format", "xml", dir.File(evil + ".xml")}, 1},
        {{"verify", dir.File(evil + ".pvx")}, 1},
        {{"dump", dir.File(evil + ".pvx")}, 1},
        {{"export", dir.File(evil + "/out.pvx")}, 1},
        {{"delete-contact", evil, "--yes"}, 1},
        {{"phone", "--store", dir.File("phone.smsstore"), "restore", dir.File(evil + ".bak")}, 1},
    };
    for (const Case& c : cases) {
        std::string call;  // named without the raw bytes, which would reach the test's terminal
        for (const std::string& a : c.args)
            call += " " + (a.find(evil) == std::string::npos ? a : std::string("<evil>"));
        SCOPED_TRACE(call);
        EXPECT_EQ(Run(c.args), c.status) << err.str();
        const std::string text = out.str() + err.str();
        for (const char* raw : kRaw) EXPECT_EQ(text.find(raw), std::string::npos) << call;
        EXPECT_NE(text.find(shown), std::string::npos) << call;
    }
}

TEST_F(CliTerminal, FormatCharactersOfStoredTextsAreEscaped) {
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\u202e\" <+1\u2066>",
                     "birthday \u202egnp.exe\u200b \u2028 \xef\xbb\xbf");
    test::WriteAll(dir.File("in.pvx"), b.File(1));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0) << err.str();
    const std::string text = "birthday \\u202egnp.exe\\u200b \\u2028 \\ufeff";
    ASSERT_EQ(Run({"page", "--folder", "Inbox"}), 0) << err.str();
    EXPECT_EQ(Row("1"), "Ann\\u202e<+1\\u2066> \t\"Me\"<+900>\t2009-05-01 10:30:00\t1\t" + text);
    ASSERT_EQ(Run({"page", "--contact", "+1\u2066"}), 0) << err.str();
    EXPECT_NE(Row("1").find(text), std::string::npos) << out.str();
    ASSERT_EQ(Run({"search", "birthday"}), 0) << err.str();
    EXPECT_NE(Row("1").find("\t[birthday] \\u202egnp.exe\\u200b \\u2028 \\ufeff"),
              std::string::npos)
        << out.str();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"page", "--folder", "Inbox"},
          std::vector<std::string>{"search", "birthday"}, std::vector<std::string>{"tree"}}) {
        ASSERT_EQ(Run(args), 0) << args[0];
        for (const char* raw : {"\u202e", "\u2066", "\u200b", "\u2028", "\xef\xbb\xbf"})
            EXPECT_EQ(out.str().find(raw), std::string::npos) << args[0];
    }
}

// The search marks its matches with the bytes 01 and 02; a text that holds them itself is shown
// with them escaped, as text, and nothing of it in brackets or bold.
TEST_F(CliTerminal, ATextsOwnMarkBytesAreNoMatchMarks) {
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Ann\" <+1>",
                     "birthday \x01not a match\x02 end");
    test::AddMessage(b, "Inbox", kMay1 + 60, "\"Me\" <+900> 1", "\"Ann\" <+1>",
                     std::string(60, 'x') + " \x01" "birthday" "\x02 " + std::string(60, 'y'));
    test::WriteAll(dir.File("in.pvx"), b.File(2));
    ASSERT_EQ(Run({"import", dir.File("in.pvx")}), 0) << err.str();
    ASSERT_EQ(Run({"search", "birthday"}), 0) << err.str();
    const std::string first = Row("1"), second = Row("2");
    EXPECT_EQ(first.substr(first.rfind('\t') + 1), "birthday \\x01not a match\\x02 end");
    const std::string snippet = second.substr(second.rfind('\t') + 1);
    EXPECT_NE(snippet.find("\\x01birthday\\x02"), std::string::npos) << snippet;
    for (const std::string& row : {first, second}) {
        EXPECT_EQ(row.find_first_of("[]\x01\x02\x1b"), std::string::npos) << "a mark or a raw byte in the row";
    }
}

}  // namespace
}  // namespace parvox
