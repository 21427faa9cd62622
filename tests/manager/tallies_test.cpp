// The counts and pages found through the kept tallies must be exactly what the plain statements
// of the message pane and the tree give: the same numbers, the same rows in the same order on
// every page. The reference runs those statements word for word on a copy of the database with
// every table, trigger and index of ours removed, as a database of the first program version is.
// The data is made for the hard cases: shared delivery times, messages without one (more than one
// group of 256 keys), subfolders with case differences, names shared by addresses, a name that is
// also a recipient's address, several and repeated recipients, recipient rows written before
// their message, and changes through every kind of writer.
#include "manager/database/delete_all.h"
#include "manager/database/drift.h"
#include "manager/database/edits.h"
#include "manager/formats/android_xml_import.h"
#include "manager/database/export.h"
#include "manager/database/import.h"
#include "manager/database/pane.h"
#include "manager/database/page_seek.h"
#include "manager/database/schema.h"
#include "manager/database/side_check.h"
#include "manager/database/tallies.h"
#include "manager/database/tree.h"
#include "tests/manager/db_fixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace parvox {
namespace {

// The plain statements, as the first program version runs them.
constexpr const char* kPlainFolderCount = "select count(*) from smsmsg where folder like ?";
constexpr const char* kPlainFolderPage =
    "select * from smsmsg where folder like ? order by DTIME asc limit ?, ?";
constexpr const char* kPlainContactCount =
    "select count(*) from SMSMsg where (sendaddress = ? or (msgid in (select msgid from msgrec "
    "where recaddress = ? or recaddress in (select name from nametable where address = ?) ))) "
    "and (folder like 'Inbox%' or folder like 'Sentedbox%')";
constexpr const char* kPlainContactPage =
    "select * from SMSMsg where (sendaddress = ? or (msgid in (select msgid from msgrec where "
    "recaddress = ? or recaddress in (select name from nametable where address = ?) ))) and "
    "(folder like 'Inbox%' or folder like 'Sentedbox%') order by DTIME asc limit ?, ?";
// Every address with each name its rows carry (none reads as empty), by name and address; the
// senders of Sent Items left out.
constexpr const char* kPlainContacts =
    "select Address, name from (select SendAddress as Address, coalesce(Sender, '') as name from "
    "SMSMsg union select RecAddress, coalesce(RecName, '') from MsgRec) where Address is not null "
    "and Address <> '' and Address not in (select SendAddress from SMSMsg where Folder like "
    "'Sentedbox%' and SendAddress is not null) order by name, Address";

constexpr const char* kPatterns[] = {"Draft%", "Inbox%", "Outbox%", "Sentedbox%", "Wastebox%"};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

class Tallies : public test::DbTest {
protected:
    // Messages and recipients as any writer could store them, in a few statements.
    void Fill(int messages, unsigned seed) {
        nextId_ = Count("select coalesce(max(seq), 0) + 1 from sqlite_sequence where name = 'SMSMsg'");
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const char* folders[] = {"'Inbox'",     "'Inbox'",          "'Inbox\\Family'", "'inbox\\Old'",
                                 "'Sentedbox'", "'Sentedbox\\Work'", "'Draft'",         "'Outbox'",
                                 "'Wastebox'",  "NULL",             "'InboxArchive'"};
        const char* names[] = {"'Ann'", "'Bob'", "NULL", "''", "'+491'", "'Cy'", "'+497'"};
        std::string rows, recs;
        for (int i = 0; i < messages; ++i) {
            const std::string folder = folders[pick(11)];
            const bool sent = folder.rfind("'Sentedbox", 0) == 0 || folder == "'Outbox'";
            std::string time;
            switch (pick(5)) {
                case 0: time = "NULL"; break;
                case 1: time = "'2010-01-0" + std::to_string(1 + pick(3)) + " 10:00:00'"; break;
                default:
                    time = "'20" + std::to_string(10 + pick(3)) + "-0" + std::to_string(1 + pick(9)) +
                           "-1" + std::to_string(pick(10)) + " 0" + std::to_string(pick(10)) +
                           ":00:00'";
            }
            const std::string address =
                sent ? (pick(8) ? "'+4900'" : "NULL") : "'+49" + std::to_string(pick(9)) + "'";
            if (!rows.empty()) rows += ", ";
            rows += "(" + address + ", " + (sent ? "'me'" : names[pick(7)]) + ", 'text " +
                    std::to_string(i) + "', " + folder + ", " + time + ")";
            const int recipients = pick(4);
            for (int r = 0; r < recipients; ++r) {
                const int which = pick(12);
                const std::string recAddress = which == 10   ? "'Ann'"
                                               : which == 11 ? "NULL"
                                                             : "'+49" + std::to_string(which % 9) + "'";
                if (!recs.empty()) recs += ", ";
                recs += "(" + recAddress + ", " + names[pick(7)] + ", 1, " +
                        std::to_string(nextId_ + i) + ")";
            }
        }
        // Some recipient rows go in before their message, as another program may write them.
        const std::string early = "(" + Quoted("+493") + ", 'Early', 1, " +
                                  std::to_string(nextId_ + messages - 1) + ")";
        Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values " + early);
        Raw("insert into SMSMsg(SendAddress, Sender, Subject, Folder, DTime) values " + rows);
        if (!recs.empty())
            Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values " + recs);
        // Messages without a time under keys far apart, so that they fall into several month
        // groups (4,096 keys each) and pages begin in each of them.
        std::string far;
        const int32_t base = nextId_ + messages;
        for (int i = 0; i < 3 * 40; ++i) {
            if (!far.empty()) far += ", ";
            far += "(" + std::to_string(base + 4100 * (i / 40) + i % 40) + ", '+491', 'far " +
                   std::to_string(i) + "', " + (i % 4 ? "'Inbox'" : "'Draft'") + ")";
        }
        Raw("insert into SMSMsg(MsgID, SendAddress, Subject, Folder) values " + far);
    }

    // Changes through the program's own commands and through plain statements.
    void Change() {
        EXPECT_TRUE(DeleteMessages(db(), {5, 6, 7, 300, 301}).empty());
        EXPECT_TRUE(DeleteContactMessages(db(), "+495").empty());
        EXPECT_FALSE(SaveMessageText(db(), 20, "edited"));
        Raw("update SMSMsg set Folder = 'Sentedbox' where MsgID between 30 and 40");
        Raw("update SMSMsg set DTime = NULL where MsgID between 41 and 50");
        Raw("update SMSMsg set DTime = '2011-05-15 12:00:00' where MsgID between 51 and 60");
        Raw("update SMSMsg set SendAddress = '+4900', Sender = 'Ann' where MsgID between 61 and 65");
        Raw("update SMSMsg set MsgID = MsgID + 5000 where MsgID between 66 and 70");
        Raw("update MsgRec set RecAddress = '+498', RecName = 'Bob' where MsgRecID % 7 = 0");
        Raw("update MsgRec set MsgID = MsgID + 1 where MsgRecID % 11 = 0");
        Raw("delete from MsgRec where MsgRecID % 13 = 0");
        Raw("delete from SMSMsg where MsgID % 17 = 0");
    }

    // The plain copy: every object of ours removed.
    std::unique_ptr<CSqliteDb> PlainCopy() {
        const std::string path = dir.File("plain.smsdb");
        std::remove(path.c_str());
        Raw("vacuum into " + Quoted(path));
        auto plain = std::make_unique<CSqliteDb>();
        OpenDatabase(*plain, path);
        EXPECT_TRUE(test::DropOurObjects(*plain));
        int32_t left = -1;
        EXPECT_EQ(SqliteQueryInt(*plain, "select count(*) from sqlite_master where name like 'pvx%'", left), 0);
        EXPECT_EQ(left, 0);
        return plain;
    }

    static std::string Ids(const CSqliteList& rows) {
        std::string out;
        for (const auto& row : rows) out += std::to_string(GetInt(row, "MsgID")) + " ";
        return out;
    }

    // Compares one selection: its count and every page, plus one page past the end.
    void CompareSelection(CSqliteDb& plain, const PaneSelection& sel) {
        const std::string& a = sel.contactAddress;
        const bool contact = sel.mode == ViewMode::Contact;
        int32_t want = -1, got = -1;
        const CSqliteParams countParams =
            contact ? CSqliteParams{CSqliteParam::Text(a), CSqliteParam::Text(a), CSqliteParam::Text(a)}
                    : CSqliteParams{CSqliteParam::Text(sel.folderPattern)};
        ASSERT_EQ(SqliteQueryInt(plain, contact ? kPlainContactCount : kPlainFolderCount, want,
                                 countParams),
                  0);
        ASSERT_EQ(CountSelection(db(), sel, got), 0) << db().lastError;
        std::unique_ptr<CSqliteList> probe;
        const bool tallied = TalliedPage(db(), sel, 0, kPageSize, probe) != Tallied::Plain;
        ++(tallied ? tallied_ : plain_);
        EXPECT_EQ(got, want) << (contact ? a : sel.folderPattern);
        ++compared_;
        PageState state;
        ASSERT_FALSE(ShowFirstPage(db(), sel, state));
        for (int32_t page = 1; page <= state.pageCount + 1; ++page) {
            CSqliteParams params = countParams;
            params.push_back(CSqliteParam::Int((page - 1) * kPageSize));
            params.push_back(CSqliteParam::Int(kPageSize));
            const auto expected =
                SqliteQuery(plain, contact ? kPlainContactPage : kPlainFolderPage, params);
            ASSERT_TRUE(expected);
            // A selection the tallies answer is answered by them on every page (the months
            // and days found add up), not by the plain statements.
            if (tallied) {
                EXPECT_EQ(TalliedPage(db(), sel, (page - 1) * kPageSize, kPageSize, probe),
                          Tallied::Answered)
                    << (contact ? a : sel.folderPattern) << " page " << page;
            }
            const PageLoad load = LoadPage(db(), sel, {state.pageCount, page});
            ASSERT_FALSE(load.failure) << load.failure->text;
            std::string ids;
            for (const auto& m : load.messages) ids += std::to_string(m.rec.MsgID) + " ";
            EXPECT_EQ(ids, Ids(*expected)) << (contact ? a : sel.folderPattern) << " page " << page;
            // The whole row, not only its key.
            for (size_t i = 0; i < load.messages.size() && i < expected->size(); ++i) {
                const CSmsRec& r = load.messages[i].rec;
                EXPECT_EQ(r.Folder, GetText((*expected)[i], "Folder"));
                EXPECT_EQ(r.Subject, GetText((*expected)[i], "Subject"));
            }
            ++compared_;
        }
    }

    // Everything the tree and the pane show, against the plain statements.
    void CompareAll(bool tallied = true) {
        const auto plain = PlainCopy();
        ASSERT_EQ(HasTallies(db()), tallied);
        // The tree: contacts in the same order with the same names, and the folder counts.
        Outcome failure;
        const auto tree = LoadTree(db(), &failure);
        ASSERT_TRUE(tree) << failure.text;
        const auto rows = SqliteQuery(*plain, kPlainContacts);
        ASSERT_TRUE(rows);
        std::vector<CSmsRecNameList> want;
        for (const auto& row : *rows) {
            const std::string address = GetText(row, "Address");
            auto it = std::find_if(want.begin(), want.end(),
                                   [&](const auto& c) { return c.Address() == address; });
            if (it == want.end()) it = want.insert(want.end(), CSmsRecNameList(address));
            it->Names().push_back(GetText(row, "name"));
        }
        std::string wantText, gotText;
        for (const auto& c : want) wantText += c.DisplayTextAnsi() + "\n";
        for (const auto& c : tree->contacts) gotText += c.DisplayTextAnsi() + "\n";
        EXPECT_EQ(gotText, wantText);
        EXPECT_GE(want.size(), 4u);
        for (size_t i = 0; i < kFolders.size(); ++i) {
            int32_t count = -1;
            ASSERT_EQ(SqliteQueryInt(*plain, kPlainFolderCount, count,
                                     {CSqliteParam::Text(kFolders[i].pattern)}),
                      0);
            EXPECT_EQ(tree->folderCounts[i], count) << kFolders[i].pattern;
        }
        // Every page of every folder, of every contact, of a name and of an unknown address.
        for (const char* pattern : kPatterns) CompareSelection(*plain, {ViewMode::Folder, "", pattern});
        std::vector<std::string> addresses = {"Ann", "+4900", "nobody", ""};
        for (const auto& c : tree->contacts) addresses.push_back(c.Address());
        for (const auto& address : addresses) CompareSelection(*plain, {ViewMode::Contact, address, ""});
    }

    // The tallies as a text, to compare what the triggers kept with a fresh build.
    std::string TallyContents() {
        std::string out;
        for (const char* sql :
             {"select Folder || ':' || n as v from pvx_folder_count order by Folder",
              "select Folder || ':' || Day || ':' || n as v from pvx_folder_day order by Folder, Day",
              "select Address || ':' || n as v from pvx_sent_sender order by Address",
              "select Side || ':' || NameNull || ':' || NameKey || ':' || coalesce(Address, '-') || "
              "':' || FirstID as v from pvx_name order by 1",
              "select MsgID || ':' || Addr || ':' || coalesce(DTime, '-') || ':' || SRefs || ':' || "
              "RRefs as v from pvx_link order by MsgID, Addr",
              "select Addr || ':' || Day || ':' || n as v from pvx_link_day order by Addr, Day",
              "select Folder || ':' || Month || ':' || n as v from pvx_folder_month order by "
              "Folder, Month",
              "select Addr || ':' || Month || ':' || n as v from pvx_link_month order by Addr, "
              "Month"}) {
            const auto rows = SqliteQuery(db(), sql);
            if (!rows) {
                ADD_FAILURE() << sql << ": " << db().lastError;
                continue;
            }
            for (const auto& row : *rows) out += GetText(row, "v") + "\n";
            out += "--\n";
        }
        return out;
    }

    // A transfer file of messages as the phone writes them: shared and missing delivery times,
    // every folder kind, names that the stored messages use too, several recipients (an address
    // may appear twice), and a few records twice (the import skips the second).
    std::string TransferFile(int messages, unsigned seed) {
        return TransferRecords(messages, seed).File(static_cast<uint32_t>(messages));
    }
    test::TransferBytes TransferRecords(int messages, unsigned seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const char* folders[] = {"Inbox", "Inbox", "Inbox\\Family", "Sentedbox",
                                 "Sentedbox\\Work", "Draft", "Outbox", "Wastebox"};
        const char* names[] = {"Ann", "Bob", "", "+491", "Cy", "Dora"};
        test::TransferBytes b;
        std::vector<std::string> records;
        for (int i = 0; i < messages; ++i) {
            const std::string folder = folders[pick(8)];
            const bool sent = folder.rfind("Sentedbox", 0) == 0 || folder == "Outbox";
            const std::string sender = sent ? "\"me\" <+4900>"
                                            : "\"" + std::string(names[pick(6)]) + "\" <+49" +
                                                  std::to_string(pick(9)) + ">";
            std::string recipients;
            for (int r = pick(4); r > 0; --r) {
                if (!recipients.empty()) recipients += ";";
                recipients += "\"" + std::string(names[pick(6)]) + "\" <" +
                              (pick(10) ? "+49" + std::to_string(pick(9)) : std::string("Ann")) +
                              "> 1";
            }
            const std::string text = "imported " + std::to_string(seed) + " " + std::to_string(i);
            const int64_t when = 1262340000 + 86400 * pick(40) + 3600 * pick(3);
            const uint32_t low = pick(6) == 0 ? 0 : test::LowWordOf(when);
            const uint32_t high = low == 0 ? 0 : test::HighWordOf(when);
            b.Record("IPM.SMStext", folder, low, high, low, high, 1,
                     static_cast<uint32_t>(text.size()), recipients, sender, text);
            if (i + 1 < messages && pick(10) == 0) {
                b.Record("IPM.SMStext", folder, low, high, low, high, 1,
                         static_cast<uint32_t>(text.size()), recipients, sender, text);
                ++i;
            }
        }
        return b;
    }

    // Imports a file, counting the statements that the message tables' triggers run meanwhile.
    Outcome Import(const std::string& bytes, int& triggerRuns,
                   uint64_t catchUpEvery = kImportCatchUpEvery) {
        return CountingTriggerRuns(triggerRuns, [&] {
            return ImportTransferFile(db(), WriteFile("in.pvx", bytes), {}, nullptr, catchUpEvery);
        });
    }
    Outcome CountingTriggerRuns(int& triggerRuns, const std::function<Outcome()>& run) {
        triggerRuns = 0;
        sqlite3_trace_v2(
            db().connection, SQLITE_TRACE_STMT,
            [](unsigned, void* runs, void*, void* sql) {
                if (std::string(static_cast<const char*>(sql)).rfind("-- TRIGGER pvx_", 0) == 0)
                    ++*static_cast<int*>(runs);
                return 0;
            },
            &triggerRuns);
        const Outcome outcome = run();
        sqlite3_trace_v2(db().connection, 0, nullptr, nullptr);
        return outcome;
    }

    // What the triggers kept equals a build from the messages, and the triggers are all there.
    void ExpectKeptAsBuilt() {
        ASSERT_TRUE(HasTallies(db()));
        const std::string kept = TallyContents();
        ASSERT_TRUE(BuildTallies(db()));
        EXPECT_EQ(TallyContents(), kept);
    }

    int32_t nextId_ = 1;
    int compared_ = 0;          // counts and pages compared
    int tallied_ = 0, plain_ = 0;  // selections the tallies answered, or left to the plain statements
};

TEST_F(Tallies, PagesCountsAndContactsAreThoseOfThePlainStatements) {
    Fill(1200, 7);
    CompareAll();
    EXPECT_GT(compared_, 80);
    EXPECT_EQ(plain_, 0);
    // Some contact's conversation takes in the messages sent to one of its names.
    EXPECT_GT(Count("select count(*) from pvx_name n where n.NameNull = 0 and n.NameKey is not "
                    "n.Address and exists (select 1 from pvx_link l where l.Addr = n.NameKey and "
                    "l.RRefs > 0)"),
              0);
}

TEST_F(Tallies, StayRightThroughEveryKindOfChange) {
    Fill(900, 11);
    Change();
    Fill(300, 12);  // new messages after the changes, keys after the highest ever used
    CompareAll();
    // The full comparison finds nothing, the search index included, and the cheap check agrees.
    EXPECT_EQ(DifferenceLines(CheckSideTables(db(), false)), std::vector<std::string>{});
    EXPECT_FALSE(FindDrift(db())->Any());
    // What the triggers kept is what a build from the messages gives.
    const std::string kept = TallyContents();
    ASSERT_TRUE(BuildTallies(db()));
    EXPECT_EQ(TallyContents(), kept);
    EXPECT_GT(kept.size(), 1000u);
}

TEST_F(Tallies, DeleteAllEmptiesThemAndNewMessagesCountAgain) {
    Fill(400, 3);
    EXPECT_TRUE(DeleteAllMessages(db()).empty());
    EXPECT_EQ(TallyContents(), "--\n--\n--\n--\n--\n--\n--\n--\n");  // every table empty
    Fill(200, 4);
    CompareAll();
}

TEST_F(Tallies, ADeleteAllThatFailsHalfWayChangesNothingAndLeavesThemRight) {
    Fill(300, 8);
    const int32_t stored = Count("select count(*) from SMSMsg");
    // The recipients cannot be deleted: the whole Delete All is rolled back, the triggers set
    // aside for it and the emptied tallies with it.
    Raw("create trigger boom before delete on MsgRec begin select raise(abort, 'kept'); end");
    const std::string before = TallyContents();
    const Outcomes messages = DeleteAllMessages(db());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error occurred, kept");
    EXPECT_EQ(Count("select count(*) from SMSMsg"), stored);
    EXPECT_GT(Count("select count(*) from MsgRec"), 0);
    ASSERT_TRUE(HasTallies(db()));
    EXPECT_EQ(TallyContents(), before);
    Raw("drop trigger boom");
    ASSERT_TRUE(BuildTallies(db()));
    EXPECT_EQ(TallyContents(), before);
    // The triggers are back: new messages are counted.
    Fill(100, 9);
    CompareAll();
}

// Delete All in steps: progress after each, never back, ending at its total; the runs of rows
// take several steps per table.
TEST_F(Tallies, DeleteAllTellsHowFarItGotStepByStep) {
    Fill(300, 31);
    const int32_t messages = Count("select count(*) from SMSMsg");
    const int32_t recipients = Count("select count(*) from MsgRec");
    std::vector<std::pair<uint64_t, uint64_t>> told;
    DeleteAllRun run(db(), [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); },
                     40);
    size_t steps = 1;
    while (run.Step()) ++steps;
    ASSERT_FALSE(run.Failure()) << run.Failure()->text;
    EXPECT_EQ(run.Deleted(), static_cast<uint64_t>(messages));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    EXPECT_EQ(Count("select count(*) from MsgRec"), 0);
    ASSERT_EQ(told.size(), steps);
    EXPECT_GE(steps, static_cast<size_t>(messages / 40 + recipients / 40));
    for (size_t i = 1; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, told[0].second) << i;
        EXPECT_GT(told[i].first, told[i - 1].first) << i;
    }
    EXPECT_EQ(told.back().first, told.back().second);
    // Nothing left to run.
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(told.size(), steps);
    Fill(100, 32);
    CompareAll();
}

// The program killed at any step of Delete All: the journal undoes it when the file is opened
// next, so the messages, the tallies, the search index, the triggers and the indexes are all as
// they were; a run that got to its end deleted everything and left them right.
TEST_F(Tallies, DeleteAllKilledAtAnyStepLeavesTheFileAsItWas) {
    Fill(200, 33);
    const int32_t messages = Count("select count(*) from SMSMsg");
    const int32_t recipients = Count("select count(*) from MsgRec");
    const std::string kept = TallyContents();
    auto schema = [this] {
        std::string out;
        const auto rows = SqliteQuery(db(), "select type || ' ' || name || ' ' || coalesce(sql, '') "
                                            "as v from sqlite_master order by type, name");
        for (const auto& row : *rows) out += GetText(row, "v") + "\n";
        return out;
    };
    const std::string objects = schema();
    // The search index's tables, row for row.
    auto searchRows = [this] {
        std::string out;
        for (const char* sql :
             {"select quote(id) || quote(block) as v from pvx_search_data order by id",
              "select quote(id) || quote(block) as v from pvx_search_people_data order by id",
              "select Id || ':' || Op || ':' || SearchKey || ':' || quote(Body) || quote(People) "
              "as v from pvx_search_queue order by Id",
              "select Slot || ':' || MsgID as v from pvx_search_slot order by Slot",
              "select Id || ':' || Name || ':' || Address || ':' || Refs as v from "
              "pvx_search_person order by Id"}) {
            const auto rows = SqliteQuery(db(), sql);
            if (!rows) return std::string(sql) + ": " + db().lastError;
            for (const auto& row : *rows) out += GetText(row, "v") + ";";
            out += "\n";
        }
        return out;
    };
    const std::string indexed = searchRows();
    EXPECT_GT(indexed.size(), 1000u);
    for (int stop = 1;; ++stop) {
        ASSERT_LT(stop, 500);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CZorbelDoc other(dir.File("db.smsdb"));
            DeleteAllRun run(other.Db(), {}, 40);
            for (int i = 0; i < stop; ++i)
                if (!run.Step()) _exit(run.Failure() ? 2 : 0);
            ::kill(::getpid(), SIGKILL);  // no rollback, no destructor: as a crash
            _exit(3);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << stop;
            EXPECT_GT(stop, 20);
            EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
            EXPECT_EQ(Count("select count(*) from MsgRec"), 0);
            EXPECT_EQ(TallyContents(), "--\n--\n--\n--\n--\n--\n--\n--\n");
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << stop;
        EXPECT_EQ(Count("select count(*) from SMSMsg"), messages) << stop;
        EXPECT_EQ(Count("select count(*) from MsgRec"), recipients) << stop;
        EXPECT_EQ(TallyContents(), kept) << stop;
        EXPECT_EQ(schema(), objects) << stop;
        EXPECT_EQ(searchRows(), indexed) << stop;
    }
    EXPECT_EQ(schema(), objects);
    // The emptied file reads as consistent, its empty search index included.
    const SideCheckResult emptied = CheckSideTables(db(), false);
    EXPECT_FALSE(emptied.failure) << emptied.failure->text;
    EXPECT_EQ(DifferenceLines(emptied), std::vector<std::string>{});
    const auto drift = FindDrift(db());
    ASSERT_TRUE(drift);
    EXPECT_FALSE(drift->Any());
    // The triggers count what comes next.
    Fill(200, 34);
    CompareAll();
    const SideCheckResult refilled = CheckSideTables(db(), false);
    EXPECT_FALSE(refilled.failure);
    EXPECT_EQ(DifferenceLines(refilled), std::vector<std::string>{});
}

TEST_F(Tallies, ADatabaseOfThePreviousVersionGetsThemWhenItOpens) {
    ASSERT_TRUE(test::DropOurObjects(db()));
    ASSERT_FALSE(HasTallies(db()));
    Fill(700, 5);  // written without any trigger, as the older program did
    CompareAll(false);  // meanwhile the plain statements answer
    doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    CompareAll();
    Fill(100, 6);
    CompareAll();
}

// The import sets the row triggers aside in its transaction and brings the tallies up to date
// for the rows it added at the end; the other writers meanwhile keep using the triggers.
TEST_F(Tallies, AnImportBringsThemUpToDateWithoutATriggerRunPerRow) {
    Fill(600, 21);
    Change();
    // Recipient rows written before their message, for keys the import is about to use.
    const int32_t next = Count(
        "select max((select seq from sqlite_sequence where name = 'SMSMsg'), max(MsgID)) + 1 "
        "from SMSMsg");
    for (int32_t key = next; key < next + 10; ++key)
        Raw("insert into MsgRec(RecAddress, RecName, RecFlag, MsgID) values ('+493', 'Early', 1, " +
            std::to_string(key) + "), ('+4900', NULL, 1, " + std::to_string(key) + ")");
    const int32_t before = Count("select count(*) from SMSMsg");
    int runs = -1;
    ASSERT_EQ(Import(TransferFile(500, 22), runs), (Outcome{"Import Succeeded.", false}));
    EXPECT_EQ(runs, 0);
    EXPECT_GT(Count("select count(*) from SMSMsg"), before + 400);
    ExpectKeptAsBuilt();
    CompareAll();
    // Again, with the file's messages all stored: nothing added, nothing counted twice.
    const std::string kept = TallyContents();
    ASSERT_FALSE(Import(TransferFile(500, 22), runs).error);
    EXPECT_EQ(TallyContents(), kept);
    // The edits and deletions after it still run the triggers.
    Change();
    ExpectKeptAsBuilt();
    CompareAll();
}

// The Android XML import stores its records the same way.
TEST_F(Tallies, AnAndroidXmlImportBringsThemUpToDateToo) {
    Fill(300, 31);
    std::string xml = "<smses>\n";
    for (int i = 0; i < 60; ++i)
        xml += "<sms address=\"+49" + std::to_string(i % 7) + "\" date=\"12411666" +
               std::to_string(10 + i % 50) + "000\" type=\"" + std::to_string(1 + i % 2) +
               "\" body=\"xml " + std::to_string(i) + "\" contact_name=\"" +
               (i % 3 ? "Ann" : "Dora") + "\" />\n";
    xml += "</smses>\n";
    int runs = -1;
    const Outcome outcome = CountingTriggerRuns(
        runs, [&] { return ImportAndroidXml(db(), WriteFile("in.xml", xml), {"+4900"}); });
    ASSERT_FALSE(outcome.error) << outcome.text;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Count("select count(*) from SMSMsg where Subject like 'xml %'"), 60);
    ExpectKeptAsBuilt();
    CompareAll();
}

// Into an empty database the links' address order is built once after they are in.
TEST_F(Tallies, AnImportIntoAnEmptyDatabaseBuildsThemAsTheFillDoes) {
    int runs = -1;
    ASSERT_FALSE(Import(TransferFile(800, 30), runs).error);
    EXPECT_EQ(runs, 0);
    ExpectKeptAsBuilt();
    CompareAll();
    // A second file, larger than what is stored, and some of it already there.
    ASSERT_FALSE(Import(TransferFile(2000, 30), runs).error);
    EXPECT_EQ(runs, 0);
    ExpectKeptAsBuilt();
    CompareAll();
}

// A long import brings them up to date a part at a time: whether after every record, every few
// or once at the end, they end as a build from the messages; the links' address order goes
// aside once the added messages outnumber those there before (at once into an empty database,
// half-way through the second file) and is built again at the end.
TEST_F(Tallies, AnImportCaughtUpAPartAtATimeEndsAsBuilt) {
    const struct {
        int messages;
        unsigned seed;
        uint64_t every;
    } cases[] = {{300, 40, 1}, {900, 41, 7}, {200, 42, 64}, {700, 43, kImportCatchUpEvery}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.every);
        int runs = -1;
        ASSERT_FALSE(Import(TransferFile(c.messages, c.seed), runs, c.every).error);
        EXPECT_EQ(runs, 0);
        ExpectKeptAsBuilt();
        CompareAll();
    }
    // A record that fails after several catch-ups undoes them all, the address order's going
    // aside with them.
    const std::string kept = TallyContents();
    const int32_t messages = Count("select count(*) from SMSMsg");
    std::string cut = TransferFile(2000, 44);
    cut.resize(cut.size() - 5);
    int runs = -1;
    EXPECT_TRUE(Import(cut, runs, 50).error);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), messages);
    EXPECT_EQ(TallyContents(), kept);
    EXPECT_TRUE(HasTallies(db()));
}

// An import of more messages than the database holds builds the indexes it does not read after
// its rows are in: the same indexes come back, they hold every row, and a failed import leaves
// them as they were. A smaller import keeps them all the way.
TEST_F(Tallies, AnImportLargerThanTheDatabaseBuildsItsIndexesAfterItsRows) {
    const auto indexes = [&] {
        std::string all;
        const auto rows = SqliteQuery(db(), "select name, sql from sqlite_master where type = "
                                            "'index' and sql is not null order by name");
        for (const auto& row : *rows) all += GetText(row, "name") + ": " + GetText(row, "sql") + "\n";
        return all;
    };
    const auto setAside = [&](const std::string& bytes) {
        std::vector<std::string> dropped;
        sqlite3_trace_v2(
            db().connection, SQLITE_TRACE_STMT,
            [](unsigned, void* out, void*, void* sql) {
                const std::string text = static_cast<const char*>(sql);
                if (text.rfind("DROP INDEX \"", 0) == 0)
                    static_cast<std::vector<std::string>*>(out)->push_back(text.substr(11));
                return 0;
            },
            &dropped);
        const Outcome outcome = ImportTransferFile(db(), WriteFile("in.pvx", bytes));
        sqlite3_trace_v2(db().connection, 0, nullptr, nullptr);
        return std::pair{outcome, dropped};
    };
    Fill(200, 41);
    const int32_t stored = Count("select count(*) from SMSMsg");
    const std::string before = indexes();
    const std::vector<std::string> ours = {"\"pvx_msgrec_address\"", "\"pvx_msgrec_recname\"",
                                           "\"pvx_smsmsg_dtime_desc\"",
                                           "\"pvx_smsmsg_folder_order\"", "\"pvx_smsmsg_sender\""};

    // More records than messages stored: set aside; the last record is cut short, so all undone.
    test::TransferBytes cut = TransferRecords(399, 42);
    cut.Line("IPM.SMStext").Line("Inbox").U32(1);
    auto [failed, droppedByFailed] = setAside(cut.File(400));
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(droppedByFailed, ours);
    EXPECT_EQ(indexes(), before);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), stored);

    auto [large, droppedByLarge] = setAside(TransferFile(400, 42));
    ASSERT_FALSE(large.error) << large.text;
    EXPECT_EQ(droppedByLarge, ours);
    EXPECT_EQ(indexes(), before);
    EXPECT_GT(Count("select count(*) from SMSMsg"), stored + 300);
    const auto check = SqliteQuery(db(), "pragma integrity_check");
    ASSERT_TRUE(check && check->size() == 1);
    EXPECT_EQ(GetText(check->front(), "integrity_check"), "ok");
    ExpectKeptAsBuilt();
    CompareAll();

    // Fewer records than stored: every index is kept.
    auto [small, droppedBySmall] = setAside(TransferFile(stored, 43));
    ASSERT_FALSE(small.error) << small.text;
    EXPECT_TRUE(droppedBySmall.empty());
    EXPECT_EQ(indexes(), before);
    CompareAll();
}

// Into an empty database the duplicate test runs in memory, without the duplicate index (built
// after the rows): the file's own repeated records, and records that differ in one compared
// value each, come out as through the index into a database that holds a message already.
TEST_F(Tallies, AnImportIntoAnEmptyDatabaseFindsTheFilesOwnDuplicatesInMemory) {
    test::TransferBytes b = TransferRecords(300, 51);
    const auto record = [&](const std::string& folder, const std::string& sender,
                            const std::string& text, uint32_t low, uint32_t flags) {
        b.Record("IPM.SMStext", folder, low, 7, low, 7, flags, static_cast<uint32_t>(text.size()),
                 "", sender, text);
    };
    for (int twice = 0; twice < 2; ++twice) {
        record("Inbox", "\"Ann\" <+491>", "same", 5, 1);
        record("Inbox", "\"Ann\" <+491>", "same", 6, 1);      // another time
        record("Inbox", "\"Ann\" <+491>", "same", 5, 2);      // other flags
        record("Draft", "\"Ann\" <+491>", "same", 5, 1);      // another folder
        record("Inbox", "\"Bo\" <+491>", "same", 5, 1);       // another name
        record("Inbox", "\"Ann\" <+492>", "same", 5, 1);      // another address
        record("Inbox", "\"Ann\" <+491>", "same ", 5, 1);     // another text
        record("Inbox", "", "", 0, 0);                         // nothing at all
    }
    const std::string file = b.File(316);
    const auto contents = [&](CSqliteDb& d) {
        std::string all;
        const auto rows = SqliteQuery(
            d, "select coalesce(SendAddress, '-') || '|' || coalesce(Sender, '-') || '|' || "
               "coalesce(Subject, '-') || '|' || coalesce(Folder, '-') || '|' || "
               "coalesce(LWDTime, '-') || '|' || coalesce(MsgFlag, '-') as v from SMSMsg where "
               "Subject is not 'earlier' order by MsgID");
        for (const auto& row : *rows) all += GetText(row, "v") + "\n";
        return all;
    };
    int runs = -1;
    ASSERT_FALSE(Import(file, runs).error);
    const int32_t stored = Count("select count(*) from SMSMsg");
    EXPECT_LT(stored, 300 + 8);  // the repeats and the file's own duplicates left out
    EXPECT_GT(stored, 250);
    ExpectKeptAsBuilt();
    CompareAll();
    const auto check = SqliteQuery(db(), "pragma integrity_check");
    EXPECT_EQ(GetText(check->front(), "integrity_check"), "ok");
    EXPECT_EQ(Count("select count(*) from sqlite_master where name = 'pvx_smsmsg_duplicate'"), 1);
    // Again: every record is found stored, now through the index.
    ASSERT_FALSE(Import(file, runs).error);
    EXPECT_EQ(Count("select count(*) from SMSMsg"), stored);

    // The same file into a database holding one message: the index answers every probe.
    CZorbelDoc other(dir.File("other.smsdb"));
    ASSERT_TRUE(SqliteExec(other.Db(), "insert into SMSMsg(Subject, Folder) values ('earlier', "
                                       "'Inbox')"));
    ASSERT_FALSE(ImportTransferFile(other.Db(), WriteFile("again.pvx", file)).error);
    EXPECT_EQ(contents(other.Db()), contents(db()));
}

// The import sizes what it sets up by what the file can hold, not by the count in its header.
TEST_F(Tallies, AHeaderClaimingBillionsOfRecordsIsNotBelieved) {
    const std::string kept = TallyContents();
    int runs = -1;
    EXPECT_EQ(Import(TransferRecords(3, 61).File(0xFFFFFFFFu), runs),
              (Outcome{"No.4 SMS Import Failed., unexpected end of file", true}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), 0);
    EXPECT_EQ(TallyContents(), kept);
    EXPECT_EQ(Count("select count(*) from sqlite_master where name = 'pvx_smsmsg_duplicate'"), 1);
}

// Another trigger on the message tables could write rows anywhere: the import then keeps the
// row triggers, and the tallies stay right.
TEST_F(Tallies, AnImportBesideAnotherTriggerRunsTheRowTriggers) {
    Fill(300, 23);
    Raw("create table audit(n); create trigger their_audit after insert on SMSMsg begin insert "
        "into audit values (new.MsgID); end");
    int runs = -1;
    ASSERT_FALSE(Import(TransferFile(200, 24), runs).error);
    EXPECT_GT(runs, 0);
    EXPECT_GT(Count("select count(*) from audit"), 150);
    ExpectKeptAsBuilt();
}

// A failed, a rolled-back and a killed import leave the tallies and the triggers as they were.
TEST_F(Tallies, AnImportThatDoesNotCommitLeavesThemAsTheyWere) {
    Fill(400, 25);
    const std::string kept = TallyContents();
    const int32_t messages = Count("select count(*) from SMSMsg");

    // The last record is cut short: everything before it is undone.
    test::TransferBytes cut = TransferRecords(299, 26);
    cut.Line("IPM.SMStext").Line("Inbox").U32(1);
    int runs = -1;
    EXPECT_EQ(Import(cut.File(300), runs),
              (Outcome{"No.300 SMS Import Failed., unexpected end of file", true}));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), messages);
    EXPECT_EQ(TallyContents(), kept);
    ExpectKeptAsBuilt();

    // Inside a caller's transaction that is rolled back after the import succeeded.
    BeginTransaction(db());
    EXPECT_FALSE(Import(TransferFile(300, 27), runs).error);
    EXPECT_EQ(runs, 0);
    EXPECT_GT(Count("select count(*) from SMSMsg"), messages);
    ASSERT_TRUE(HasTallies(db()));
    EXPECT_TRUE(RollbackTransaction(db()));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), messages);
    EXPECT_EQ(TallyContents(), kept);
    ExpectKeptAsBuilt();

    // A process killed half-way through its import: the journal undoes it when the file is
    // opened next, triggers and all.
    const std::string path = WriteFile("big.pvx", TransferFile(3000, 28));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CZorbelDoc other(dir.File("db.smsdb"));
        ImportTransferFile(other.Db(), path, [](uint64_t done, uint64_t) {
            if (done == 2500) _exit(0);
        });
        _exit(1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    doc = std::make_unique<CZorbelDoc>(dir.File("db.smsdb"));
    EXPECT_EQ(Count("select count(*) from SMSMsg"), messages);
    EXPECT_EQ(TallyContents(), kept);
    ExpectKeptAsBuilt();
    Fill(100, 29);
    CompareAll();
}

TEST_F(Tallies, OddDeliveryTimesAreReadByThePlainStatements) {
    Fill(300, 9);
    // Times that are no time texts: a number, a text of another shape, a blob.
    Raw("insert into SMSMsg(SendAddress, Sender, Folder, DTime) values "
        "('+491', 'Ann', 'Inbox', 20100101), ('+491', 'Ann', 'Inbox', 'yesterday'), "
        "('+491', 'Ann', 'Inbox', x'3230'), ('+491', 'Ann', 'Inbox', '1999-1-1')");
    // Texts of the time's shape that are no times still go by their day groups.
    Raw("insert into SMSMsg(SendAddress, Sender, Folder, DTime) values ('+492', 'Bo', 'Draft', "
        "'abcd-ef-gh'), ('+492', 'Bo', 'Draft', '0000-00-00'), ('+492', 'Bo', 'Draft', "
        "'2010-01-0'), ('+492', 'Bo', 'Draft', '1e10-01-01 x'), ('+492', 'Bo', 'Draft', "
        "'2010-01-01Ã©')");
    CompareAll();
    EXPECT_GT(plain_, 0);    // the Inbox and the contact +491
    EXPECT_GT(tallied_, 0);  // the others
}

}  // namespace
}  // namespace parvox
