// `parvox search`: the page of results with its snippets and count, the filters, the errors, and
// an older database that gets its index first.
#include "cli/cli.h"
#include "cli/progress_bar.h"
#include "manager/database/search_index.h"
#include "tests/manager/db_fixture.h"

#include <sstream>

namespace parvox {
namespace {

constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
        test::TransferBytes b;
        test::AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Zo\xC3\xAB\" <+491760364364>",
                         "Gr\xC3\xBC\xC3\x9F" "e!\r\nHappy birthday\tto you");
        test::AddMessage(b, "Sentedbox", kMay1 + 60, "\"Zo\xC3\xAB\" <+491760364364> 1",
                         "\"Me\" <+900>", "thanks for the birthday wishes");
        test::AddMessage(b, "Draft", kMay1 + 86400 * 40, "", "", "birthday party plan");
        const std::string path = dir.File("in.pvx");
        test::WriteAll(path, b.File(3));
        EXPECT_EQ(Run({"import", path}), 0);
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", dir.File("db.smsdb")});
        out.str("");
        err.str("");
        std::istringstream in;
        return cli::Run(args, out, err, in, terminal);
    }
    // The MsgID column of the printed rows, each followed by a space.
    std::string Ids() const {
        std::istringstream lines(out.str());
        std::string line, ids;
        while (std::getline(lines, line)) {
            if (line.rfind("Page: ", 0) == 0 || line.rfind("Found: ", 0) == 0) continue;
            size_t at = 0;
            for (int column = 0; column < 3; ++column) at = line.find('\t', at) + 1;
            ids += line.substr(at, line.find('\t', at) - at) + " ";
        }
        return ids;
    }

    test::TempDir dir;
    std::ostringstream out, err;
    bool terminal = false;
};

TEST_F(SearchCommand, PrintsAPageWithSnippetsAndTheCount) {
    ASSERT_EQ(Run({"search", "birth"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Page: 1/1\n"
              "\t\t2009-06-10 10:30:00\t3\tbirthday party plan\t[birthday] party plan\n"
              "Me<+900> \t\"Zo\xC3\xAB\"<+491760364364>\t2009-05-01 10:31:00\t2\t"
              "thanks for the birthday wishes\tthanks for the [birthday] wishes\n"
              "Zo\xC3\xAB<+491760364364> \t\"Me\"<+900>\t2009-05-01 10:30:00\t1\t"
              "Gr\xC3\xBC\xC3\x9F" "e!\\r\\nHappy birthday\\tto you\t"
              "Gr\xC3\xBC\xC3\x9F" "e!  Happy [birthday] to you\n"
              "Found: 3\n");
    EXPECT_EQ(err.str(), "");
    struct Case {
        std::vector<std::string> args;
        const char* ids;  // the MsgID column, newest first
    };
    const Case cases[] = {
        {{"search", "grusse", "zoe"}, "1 "},
        {{"search", "364364"}, "2 1 "},
        {{"search", "birthday", "--folder", "Sentedbox"}, "2 "},
        {{"search", "birthday", "--folder", "sent items"}, "2 "},  // the tree's name, any case
        {{"search", "birthday", "--contact", "+900"}, "2 1 "},
        {{"search", "birthday", "--from", "2009-05-02"}, "3 "},
        {{"search", "birthday", "--to", "2009-05-01"}, "2 1 "},
        {{"search", "birthday", "--page", "9"}, "3 2 1 "},
        {{"search", "nowhere"}, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.args), 0) << c.args[1] << err.str();
        EXPECT_EQ(Ids(), c.ids) << c.args[1] << " " << c.args.back();
    }
}

TEST_F(SearchCommand, ErrorsSayWhy) {
    EXPECT_EQ(Run({"search", "\"birthday"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "The search has a double quote without its closing one.\n");
    EXPECT_EQ(Run({"search", "--", "--"}), 1);
    EXPECT_EQ(err.str(), "Nothing to search for: the search needs a word of letters or digits.\n");
    EXPECT_EQ(Run({"search", "x", "--folder", "Inbox\\Family"}), 2);
    EXPECT_NE(err.str().find("search: unknown folder 'Inbox\\\\Family'"), std::string::npos)
        << err.str();
    EXPECT_EQ(Run({"search", "x", "--to", "2009-06-31"}), 2);
    EXPECT_NE(err.str().find("'2009-06-31' is no day"), std::string::npos);
    EXPECT_EQ(Run({"search"}), 2);
}

TEST_F(SearchCommand, AnOlderDatabaseGetsItsIndexUnderTheBar) {
    {
        CSqliteDb db;
        OpenDatabase(db, dir.File("db.smsdb"));
        ASSERT_TRUE(test::DropOurObjects(db));
    }
    terminal = true;
    ASSERT_EQ(Run({"search", "party"}), 0);
    EXPECT_EQ(Ids(), "3 ");
    const std::string bar = "\r" + cli::ProgressBarText("Preparing the message database", 1);
    EXPECT_NE(err.str().find(bar), std::string::npos) << err.str();
    CSqliteDb db;
    OpenDatabase(db, dir.File("db.smsdb"));
    EXPECT_TRUE(HasSearchIndex(db));
    // Once it has it, nothing more is drawn.
    ASSERT_EQ(Run({"search", "party"}), 0);
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace parvox
