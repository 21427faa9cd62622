// `parvox search`: the page of results with its snippets and count, the filters, the errors, and
// an older database that gets its index first.
#include "cli/cli.h"
#include "cli/progress_bar.h"
#include "manager/database/search_index.h"
#include "tests/manager/db_fixture.h"

#include <fstream>
#include <sstream>

namespace parvox {
namespace {

// Runs `search` and its neighbouring commands on one temporary database and compares the printed
// rows, mostly reduced to their message ids by Ids. SetUp imports three messages, which get the
// ids 1 to 3 in that order, and the expected lists rely on this. Some tests also open the same
// file directly, to stand in for an older database or another program. They do so in an inner
// scope, so that connection is closed before the next command runs.
constexpr int64_t kMay1 = 1241166600;  // 2009-05-01 10:30:00 CEST

class SearchCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBerlinTime();
        SetCodePage("UTF-8");
        test::TransferBytes b;
        // The text has a line break and a tab to show how the output escapes them. The literal is
        // split before the e because that is a hex digit and would extend the \x9F escape.
        test::AddMessage(b, "Inbox", kMay1, "\"Me\" <+900> 1", "\"Zo\xC3\xAB\" <+491760364364>",
                         "Gr\xC3\xBC\xC3\x9F" "e!\r\nHappy birthday\tto you");
        test::AddMessage(b, "Sentedbox", kMay1 + 60, "\"Zo\xC3\xAB\" <+491760364364> 1",
                         "\"Me\" <+900>", "thanks for the birthday wishes");
        // The draft has neither sender nor recipient, so its row starts with two empty columns and
        // a contact filter cannot match it. 40 days after 1 May is 10 June.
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
        // The last argument says whether output goes to a terminal. It stays false except in the
        // test that wants the progress bar.
        return cli::Run(args, out, err, in, terminal);
    }
    // The MsgID column of the printed rows, each followed by a space.
    std::string Ids() const {
        std::istringstream lines(out.str());
        std::string line, ids;
        while (std::getline(lines, line)) {
            if (line.rfind("Page: ", 0) == 0 || line.rfind("Found: ", 0) == 0) continue;
            size_t at = 0;
            // Each step moves past one tab, so three steps skip sender, recipients and time. For
            // the draft's row the position goes 1, 2, 22, and the id 3 is read from there. Tabs
            // inside a text are printed escaped and do not disturb the count.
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
    // The search matches the start of a word but the brackets enclose the whole word. In the text
    // column CR, LF and tab appear as escapes, while in the snippet each becomes a space, hence
    // the two spaces before Happy.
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
    // Accents and case do not count, and ß matches ss. The sender's name is searched too, and
    // digits match at the end of a number. A day given to --to counts in full, so 10:30 on 1 May
    // is included. Page 9 of 1 falls back to the last page.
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
    // Status 1 is for a search text that cannot be used, status 2 for a wrong call.
    EXPECT_EQ(Run({"search", "\"birthday"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "The search has a double quote without its closing one.\n");
    // The first -- ends the options, so the second one is the search text, and it has no letter or
    // digit.
    EXPECT_EQ(Run({"search", "--", "--"}), 1);
    EXPECT_EQ(err.str(), "Nothing to search for: the search needs a word of letters or digits.\n");
    // The folder typed has one backslash; the message shows it doubled, as the output escapes it.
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
    // The bar at 1 is the full one, so this checks that drawing got to the end. The leading \r
    // moves back to the start of the line to draw over the previous state.
    const std::string bar = "\r" + cli::ProgressBarText("Preparing the message database", 1);
    EXPECT_NE(err.str().find(bar), std::string::npos) << err.str();
    CSqliteDb db;
    OpenDatabase(db, dir.File("db.smsdb"));
    EXPECT_TRUE(HasSearchIndex(db));
    // Once it has it, nothing more is drawn.
    ASSERT_EQ(Run({"search", "party"}), 0);
    EXPECT_EQ(err.str(), "");
}

// A message keyed beyond 32 bits (after another program's row there, deleted again) is listed,
// found, edited and deleted by its key.
TEST_F(SearchCommand, KeysBeyond32BitsWorkInEveryCommand) {
    // This is 4294967296. The imported messages get this plus 1 and plus 2; cut to 32 bits those
    // would be 1 and 2, the keys of real messages, so a truncated key would edit or delete the
    // wrong one.
    const int64_t far = int64_t{1} << 32;
    {
        CSqliteDb other;
        OpenDatabase(other, dir.File("db.smsdb"));
        ASSERT_EQ(SqliteExec(other, "insert into SMSMsg(MsgID, Folder) values(" +
                                        std::to_string(far) + ", 'Inbox')"),
                  1);
        // The row is gone before the import, yet the new keys are expected to follow it. The table
        // therefore has to remember its highest key, as counting on from the rows present would
        // give 4.
        ASSERT_EQ(SqliteExec(other, "delete from SMSMsg where MsgID = " + std::to_string(far)), 1);
    }
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", kMay1 + 600, "\"Me\" <+900> 1", "\"Ann\" <+111>", "far away");
    test::AddMessage(b, "Inbox", kMay1 + 660, "\"Me\" <+900> 1", "\"Ann\" <+111>", "far out");
    const std::string path = dir.File("far.pvx");
    test::WriteAll(path, b.File(2));
    ASSERT_EQ(Run({"import", path}), 0) << err.str();
    const std::string first = std::to_string(far + 1), second = std::to_string(far + 2);
    ASSERT_EQ(Run({"page", "--contact", "+111"}), 0) << err.str();
    // `page` lists oldest first, while the `search` below lists newest first.
    EXPECT_EQ(Ids(), first + " " + second + " ");
    ASSERT_EQ(Run({"page", "--folder", "Inbox"}), 0) << err.str();
    EXPECT_EQ(Ids(), "1 " + first + " " + second + " ");
    // Each with its recipients, read by the full key.
    EXPECT_NE(out.str().find("\t\"Me\"<+900>\t2009-05-01 10:40:00\t" + first), std::string::npos)
        << out.str();
    ASSERT_EQ(Run({"search", "far"}), 0) << err.str();
    EXPECT_EQ(Ids(), second + " " + first + " ");
    ASSERT_EQ(Run({"edit", second, "near now"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Saved the new text of message " + second + ".\n");
    ASSERT_EQ(Run({"search", "near"}), 0);
    EXPECT_EQ(Ids(), second + " ");
    ASSERT_EQ(Run({"delete", first, "--yes"}), 0) << err.str();
    ASSERT_EQ(Run({"search", "far"}), 0);
    // One of the two texts with far was deleted and the other became "near now", so the old words
    // must have left the index as well.
    EXPECT_EQ(Ids(), "");
    EXPECT_EQ(Run({"edit", first, "gone"}), 1);
    EXPECT_EQ(err.str(), "No message with id " + first + ".\n");
}

// `parvox search` only reads: after another program's change it answers from the messages as
// they are and leaves the file as it was, so an open window has no reason to refuse its next
// edit; `parvox edit` takes what waits in.
TEST_F(SearchCommand, SearchNeverWritesTheFile) {
    const auto bytes = [&] {
        std::ifstream in(dir.File("db.smsdb"), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    ASSERT_EQ(Run({"edit", "3", "birthday party moved"}), 0);
    {
        CSqliteDb other;
        OpenDatabase(other, dir.File("db.smsdb"));
        // Changes message 2 behind the back of the command line, so it loses birthday and gains
        // anniversary. The searches below must reflect both.
        ASSERT_EQ(SqliteExec(other, "update SMSMsg set Subject = 'anniversary plan' where MsgID = 2"), 1);
    }
    // Taken after the other connection has closed, so the comparison covers the two searches and
    // nothing else.
    const std::string before = bytes();
    ASSERT_EQ(Run({"search", "birthday"}), 0) << err.str();
    EXPECT_EQ(Ids(), "3 1 ");
    ASSERT_EQ(Run({"search", "anniversary"}), 0);
    EXPECT_EQ(Ids(), "2 ");
    EXPECT_EQ(bytes(), before);
    ASSERT_EQ(Run({"edit", "1", "happy birthday"}), 0);
    CSqliteDb db;
    OpenDatabase(db, dir.File("db.smsdb"));
    // Starts at -1 so that a query that sets nothing cannot pass for an empty queue.
    int32_t waiting = -1;
    EXPECT_EQ(SqliteQueryInt(db, "select count(*) from pvx_search_queue", waiting), 0);
    EXPECT_EQ(waiting, 0);
}

// A text of megabytes without a space prints a snippet of a few hundred bytes.
TEST_F(SearchCommand, SnippetsAreBounded) {
    test::TransferBytes b;
    test::AddMessage(b, "Inbox", kMay1 + 900, "", "\"Bo\" <+222>",
                     "needle " + std::string(2u << 20, 'x') + " end");
    const std::string path = dir.File("long.pvx");
    test::WriteAll(path, b.File(1));
    ASSERT_EQ(Run({"import", path}), 0) << err.str();
    ASSERT_EQ(Run({"search", "needle"}), 0) << err.str();
    const std::string text = out.str();
    // Skips the "Page:" line. The snippet is the last column, so it begins after the row's last
    // tab.
    const size_t line = text.find('\n') + 1;
    const std::string row = text.substr(line, text.find('\n', line) - line);
    const std::string snippet = row.substr(row.rfind('\t') + 1);
    // That is 328 bytes, against a text of more than two million.
    EXPECT_LE(snippet.size(), 4u * 80u + 8u);
    EXPECT_EQ(snippet.substr(0, 9), "[needle] ");
    // The dots show that the text was cut, before its closing word was reached.
    EXPECT_EQ(snippet.substr(snippet.size() - 3), "...");
}

}  // namespace
}  // namespace parvox
