// The indexes and tallies added when a database opens must change no result: every query that lists
// messages or contacts gives the same rows in the same order with and without them. The data has
// many ties (shared delivery times, names used with several addresses, subfolders), which is
// where an index could otherwise decide the order.
#include "manager/database/export.h"
#include "manager/database/pane.h"
#include "manager/database/tree.h"
#include "tests/manager/db_fixture.h"

namespace parvox {
namespace {

class IndexNeutral : public test::DbTest {
protected:
    void Fill() {
        const char* folders[] = {"Inbox", "Inbox\\Family", "Sentedbox", "Sentedbox\\Work",
                                 "Draft", "inbox\\Old"};
        const char* times[] = {"NULL", "'2010-01-01 10:00:00'", "'2010-01-02 10:00:00'"};
        const char* names[] = {"'Ann'", "'Bob'", "NULL", "''", "'+491'"};
        std::string messages, recipients;
        for (int i = 0; i < 240; ++i) {
            const bool sent = (i % 6) == 2 || (i % 6) == 3;
            const std::string address = sent ? "'+4900'" : "'+49" + std::to_string(i % 4) + "'";
            if (!messages.empty()) messages += ", ";
            messages += "(" + address + ", " + std::string(sent ? "'me'" : names[(i / 3) % 5]) +
                        ", 'text " + std::to_string(i) + "', '" + folders[i % 6] + "', " +
                        times[(i / 7) % 3] + ")";
            for (int r = 0; r < (i % 3); ++r) {
                if (!recipients.empty()) recipients += ", ";
                recipients += "('+49" + std::to_string((i + r) % 4) + "', " +
                              names[(i + 2 * r) % 5] + ", 1, " + std::to_string(i + 1) + ")";
            }
        }
        Raw("insert into SMSMsg(SendAddress, Sender, Subject, Folder, DTime) values " + messages);
        Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values " + recipients);
    }

    // Everything the tree, the pages and the export show, as one text.
    std::string Everything() {
        std::string out;
        Outcome failure;
        const auto tree = LoadTree(db(), &failure);
        EXPECT_TRUE(tree) << failure.text;
        if (!tree) return out;
        for (const auto& contact : tree->contacts) out += contact.DisplayTextAnsi() + "\n";
        std::vector<PaneSelection> selections;
        for (const char* pattern : {"Inbox%", "Sentedbox%", "Draft%"})
            selections.push_back({ViewMode::Folder, "", pattern});
        for (const auto& contact : tree->contacts)
            selections.push_back({ViewMode::Contact, contact.Address(), ""});
        for (const auto& selection : selections) {
            PageState state;
            EXPECT_FALSE(ShowFirstPage(db(), selection, state));
            for (state.currentPage = 1; state.currentPage <= state.pageCount; ++state.currentPage) {
                const PageLoad page = LoadPage(db(), selection, state);
                EXPECT_FALSE(page.failure);
                for (const auto& m : page.messages) out += std::to_string(m.rec.MsgID) + " ";
                out += "|";
            }
            out += "\n";
        }
        EXPECT_FALSE(ExportDatabase(db(), dir.File("out.txt")).error);
        return out + test::ReadAll(dir.File("out.txt"));
    }
};

TEST_F(IndexNeutral, SameResultsWithAndWithoutTheIndexes) {
    Fill();
    ASSERT_GE(Count("select count(*) from sqlite_master where name like 'pvx_%'"), 5);
    const std::string withIndexes = Everything();

    // The kept tallies go too: the plain statements then answer.
    ASSERT_TRUE(test::DropOurObjects(db()));
    ASSERT_EQ(Count("select count(*) from sqlite_master where type = 'index'"), 0);

    EXPECT_EQ(Everything(), withIndexes);
    EXPECT_GT(withIndexes.size(), 2000u);  // the comparison covered real content
}

}  // namespace
}  // namespace parvox
