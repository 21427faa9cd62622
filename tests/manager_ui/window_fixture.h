// The whole PC window on a fresh database in a temporary folder, driven through its real
// widgets with a scripted prompter.
#pragma once

#include "manager/database/document.h"
#include "manager/ui/app_options.h"
#include "manager/ui/left_view.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/message_list.h"
#include "manager/ui/message_view.h"
#include "manager/ui/right_view.h"
#include "manager/ui/zorbel_app.h"
#include "platform/codepage.h"
#include "tests/manager_ui/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"
#include "tests/support/transfer_bytes.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTreeWidget>

#include <sqlite3.h>

#include <memory>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Prints {"a", "b"}, each text through the QString overload above. Both stand in the global
// namespace, as QString does, so that GoogleTest finds them by argument lookup.
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(texts[i], os);
    }
    *os << '}';
}

namespace parvox::test {

inline constexpr int64_t kMay2009 = 1241166600;  // 2009-05-01 08:30:00 UTC

// A record as a phone writes it.
inline TransferBytes& AddSms(TransferBytes& b, const std::string& folder, int64_t when,
                             const std::string& recipients, const std::string& sender,
                             const std::string& text) {
    // The time goes in twice, each time split into its low and high words. The length counts UTF-8
    // bytes, not characters: "Grüße" is 7, not 5.
    return b.Record("IPM.SMStext", folder, LowWordOf(when), HighWordOf(when), LowWordOf(when),
                    HighWordOf(when), 1, static_cast<uint32_t>(text.size()), recipients, sender,
                    text);
}

class WindowTest : public ::testing::Test {
protected:
    // A fixed zone keeps local times the same on every machine: kMay2009 is 10:30 in Berlin.
    WindowTest() : zone_("Europe/Berlin") {}

    // A derived fixture that overrides this calls it first, because importing and selecting need
    // the running window.
    void SetUp() override {
        SetCodePage("UTF-8");
        QSettings().clear();  // each test starts as a first run (qt_test_main keeps them apart)
        Start();
    }
    void TearDown() override { app.reset(); }

    // A new window on the same database; keepSize leaves it at the size it starts with.
    void Start(bool keepSize = false) {
        // The old window goes before the new one is built; assigning alone would have both open on
        // one database for a while. Widget pointers taken before this call are dead after it.
        app.reset();
        ui::ManagerOptions options;
        // The same path on each start, so messages imported earlier in a test are there again.
        options.dbPath = dir.File("db.smsdb");
        ui::HelpAddresses help{QUrl(QStringLiteral("file:///guide.html")),
                               QUrl(QStringLiteral("file:///faq.html")),
                               QUrl(QStringLiteral("https://home.invalid/")),
                               QStringLiteral("home.invalid")};
        app = std::make_unique<ui::CZorbelApp>(options, prompter, help);
        ASSERT_TRUE(app->InitInstance());
        // A fixed size keeps layout checks independent of the starting size; tests of the
        // remembered size pass keepSize.
        if (!keepSize) frame()->resize(900, 600);
        QApplication::processEvents();
    }

    // These accessors go through app at each call, so they follow a restart by Start. They need a
    // live app.
    ui::CMainFrame* frame() const { return app->MainFrame(); }
    ui::CLeftView* tree() const { return frame()->LeftPane(); }
    ui::CRightView* pane() const { return frame()->RightPane(); }
    ui::CMessageListView* list() const { return pane()->ListPage()->List(); }
    ui::CConversationEdit* rich() const { return pane()->ConversationPage()->Edit(); }
    CSqliteDb& db() const { return app->Document()->Db(); }

    // The command runs inside trigger(), so files, dialogs and answers it will ask for must be
    // queued in prompter beforehand.
    void Run(int commandId) {
        QAction* a = frame()->CommandAction(commandId);
        ASSERT_NE(a, nullptr) << commandId;
        a->trigger();
    }

    // Imports a file through File / Import with a scripted file dialog.
    void ImportFile(const std::string& bytes, const std::string& name = "in.pvx") {
        const std::string path = dir.File(name);
        WriteAll(path, bytes);
        // The import's closing message stays in prompter.messages; tests that later expect none
        // clear it first.
        prompter.files.push_back(QString::fromStdString(path));
        Run(32774);
    }

    QStringList TreeTexts(QTreeWidgetItem* node) const {
        QStringList out;
        // A null node gives an empty list.
        for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
    // Counted from 0 in tree order: 1 is the Inbox, 3 is Sent Items. Fetch the item again after a
    // change that rebuilds the tree, such as a deletion.
    QTreeWidgetItem* FolderItem(int i) const { return tree()->FoldersItem()->child(i); }
    QTreeWidgetItem* ContactItem(const QString& startsWith) const {
        QTreeWidgetItem* c = tree()->ContactsItem();
        for (int i = 0; i < c->childCount(); ++i)
            if (c->child(i)->text(0).startsWith(startsWith)) return c->child(i);
        return nullptr;
    }
    // Qt signals only a change of the current item, so selecting the one already current does
    // nothing.
    void Select(QTreeWidgetItem* item) { tree()->setCurrentItem(item); }

    int ListRows() const { return list()->model()->rowCount(); }
    QModelIndex ListIndex(int row) const { return list()->model()->index(row, 0); }
    // A point on the row, in the list's viewport.
    QPoint OnListRow(int row) const { return list()->visualRect(ListIndex(row)).center(); }
    QStringList Row(int row) const {
        QStringList out;
        // A row past the end gives an empty list. Column 2 is the time, 3 the message's key, 4 its
        // text.
        for (int c = 0; row < ListRows() && c < 5; ++c)
            out << list()->model()->index(row, c).data().toString();
        return out;
    }
    void SelectRows(std::initializer_list<int> rows) {
        // Cleared first because Select below adds to the selection; Rows widens the index in
        // column 0 to the whole row.
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(
                ListIndex(r), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    int32_t Count(const std::string& sql) {
        // Starts at -1 so that a failed query can't pass for a count of 0.
        int32_t n = -1;
        EXPECT_EQ(SqliteQueryInt(db(), sql, n), 0) << sql;
        return n;
    }
    // Runs on the window's own connection, not as another program would.
    void Raw(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db().connection, sql.c_str(), nullptr, nullptr, &error),
                  SQLITE_OK)
            << (error ? error : "");
    }

    // Members are destroyed in reverse order, so app goes before the prompter it was given and the
    // folder holding its database.
    ScopedTimeZone zone_;
    TempDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<ui::CZorbelApp> app;
};

}  // namespace parvox::test
