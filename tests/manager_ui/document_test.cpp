// File > Print..., Save as PDF... and Save as Web Page... driven through the real menu, the
// days dialog and the scripted file and print dialogs; the made files are read back.
#include "manager/document/paper.h"
#include "manager/resources/resource.h"
#include "manager/ui/document_commands.h"
#include "manager/ui/document_dialog.h"
#include "tests/manager_ui/window_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QComboBox>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace parvox::test {
namespace {

// Builds n messages seven hours apart, even ones sent to Ann and odd ones received from her. With
// n = 12 the first is at 10:30 on 1 May and the last, 77 hours later, at 15:30 on 4 May; six are
// sent and six received.
std::string Conversation(int n) {
    TransferBytes b;
    for (int i = 0; i < n; ++i)
        AddSms(b, i % 2 ? "Inbox" : "Sentedbox", kMay2009 + 3600 * 7 * i,
               i % 2 ? "\"Me\" <+999> 1" : "\"Ann\" <+111> 1",
               i % 2 ? "\"Ann\" <+111>" : "\"Me\" <+999>", "text " + std::to_string(i));
    return b.File(static_cast<uint32_t>(n));
}

// Reads a PDF back as text through the pdftotext tool. Error output is merged into the result, so
// a missing tool or a broken file shows up in the message of the failing check; if the pipe cannot
// be opened the text is empty.
std::string PdfText(const std::string& path) {
    std::string out;
    if (FILE* pipe = popen(("pdftotext -layout '" + path + "' - 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class DocumentWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // These twelve messages are the base of the counts and day ranges expected below; the
        // import's own message is cleared so that tests see only what their command shows.
        ImportFile(Conversation(12));
        prompter.messages.clear();
    }
    // The days dialog, answered: days ("" for all), then the button.
    void AnswerDays(const QString& from, const QString& to, int result = QDialog::Accepted,
                    QString* what = nullptr) {
        // Captured by value, since the dialog opens only after this function has returned. The
        // string behind what must live until then.
        prompter.dialogs.push_back([=](QDialog& d) {
            // The cast to a reference throws if some other dialog comes first, so a wrong order of
            // dialogs cannot go unnoticed.
            auto& days = dynamic_cast<ui::CDocumentDialog&>(d);
            if (what) *what = days.findChild<QLabel*>(QStringLiteral("what"))->text();
            EXPECT_TRUE(days.findChild<QRadioButton*>(QStringLiteral("allDays"))->isChecked());
            // An empty from keeps the preset choice of all days, and to is then ignored.
            if (!from.isEmpty()) {
                days.findChild<QRadioButton*>(QStringLiteral("someDays"))->setChecked(true);
                days.findChild<QDateEdit*>(QStringLiteral("fromDay"))
                    ->setDate(QDate::fromString(from, Qt::ISODate));
                days.findChild<QDateEdit*>(QStringLiteral("toDay"))
                    ->setDate(QDate::fromString(to, Qt::ISODate));
            }
            // No button is clicked; the returned code stands for the button, which is how a test
            // can ask for the preview with ui::kPreviewResult.
            return result;
        });
    }
};

TEST_F(DocumentWindowTest, TheFileMenuHoldsTheDocumentsAndCtrlPPrints) {
    QStringList texts;
    for (QAction* a : frame()->menuBar()->actions().first()->menu()->actions()) texts << a->text();
    // The empty strings are the separators between the groups of the menu.
    EXPECT_EQ(texts, (QStringList{"Import(&I)", "Export(&O)", "Export to Android XML...",
                                  "Import Android XML...", "", "Print...", "Save as PDF...",
                                  "Save as Web Page...", "", "Exit"}));
    EXPECT_EQ(frame()->CommandAction(res::ID_FILE_PRINT)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_P));
    // With nothing chosen in the tree there is nothing to print, and the window says so.
    Run(res::ID_FILE_SAVE_PDF);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, ui::kNothingToPrint);
}

TEST_F(DocumentWindowTest, SaveAsPdfOfAConversationWithTheDaysChosen) {
    Select(ContactItem("+111"));
    QString what;
    AnswerDays("2009-05-01", "2009-05-02", QDialog::Accepted, &what);
    const std::string path = dir.File("ann.pdf");
    prompter.files.push_back(QString::fromStdString(path));
    Run(res::ID_FILE_SAVE_PDF);
    EXPECT_EQ(what, "Conversation with Ann (+111)");
    // The offered name joins the contact and the chosen days, not the days of the whole
    // conversation, which runs to 4 May.
    EXPECT_EQ(prompter.lastDefaultName, "Ann (+111) 2009-05-01 to 2009-05-02.pdf");
    EXPECT_EQ(prompter.lastFilters, QStringList{"PDF Document(*.pdf)"});
    ASSERT_EQ(prompter.messages.size(), 1u);
    // Messages every 7 hours from 10:30 on 1 May: six of them fall on 1 and 2 May.
    EXPECT_EQ(prompter.messages[0].text, "Saved 6 messages on 1 page as a PDF.");
    EXPECT_EQ(prompter.messages[0].icon, ui::BoxIcon::Information);
    const std::string text = PdfText(path);
    EXPECT_NE(text.find("2009-05-01 to 2009-05-02"), std::string::npos) << text;
    // Message 5 falls at 21:30 on 2 May, the last inside the range; message 6 at 04:30 on 3 May is
    // the first outside it.
    EXPECT_NE(text.find("text 5"), std::string::npos) << text;
    EXPECT_EQ(text.find("text 6"), std::string::npos) << text;
}

TEST_F(DocumentWindowTest, SaveAsWebPageOfAFolderOffersTheFolderAndItsDays) {
    Select(FolderItem(1));  // Inbox
    AnswerDays({}, {});
    const std::string path = dir.File("inbox.html");
    prompter.files.push_back(QString::fromStdString(path));
    Run(res::ID_FILE_SAVE_WEB_PAGE);
    // With all days chosen the name takes the days of the folder's own messages: the first
    // received one is at 17:30 on 1 May, the last at 15:30 on 4 May.
    EXPECT_EQ(prompter.lastDefaultName, "Inbox 2009-05-01 to 2009-05-04.html");
    ASSERT_EQ(prompter.messages.size(), 1u);
    // Only the odd half of the twelve messages was received.
    EXPECT_EQ(prompter.messages[0].text, "Saved 6 messages as a web page.");
    const std::string html = ReadAll(path);
    EXPECT_NE(html.find("<h1>Folder Inbox and its subfolders</h1>"), std::string::npos);
    EXPECT_NE(html.find("text 11"), std::string::npos);
    EXPECT_EQ(html.find("text 10"), std::string::npos);  // sent, not in the Inbox
}

TEST_F(DocumentWindowTest, CancellingTheDialogOrTheFileWritesNothing) {
    Select(ContactItem("+111"));
    // First way out: the days dialog is rejected, and no file answer is queued because none should
    // be asked for.
    AnswerDays({}, {}, QDialog::Rejected);
    Run(res::ID_FILE_SAVE_PDF);
    AnswerDays({}, {});
    // Second way out: the days are accepted, but the file dialog returns no name.
    prompter.files.push_back(std::nullopt);
    Run(res::ID_FILE_SAVE_PDF);
    EXPECT_TRUE(prompter.messages.empty());
    // Both queued answers are used up, which shows that the days dialog really opened twice.
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()) ||
                !std::filesystem::exists(dir.File("Ann (+111) 2009-05-01 to 2009-05-04.pdf")));
}

TEST_F(DocumentWindowTest, TheProgressDialogCancelsALongDocument) {
    ImportFile(Conversation(1), "one.pvx");  // nothing new: the same first message
    // Many more messages, so the work outlasts the first look at the progress dialog.
    TransferBytes b;
    // One second apart and starting more than a day after the first message, these bring Ann's
    // conversation to 3012 messages.
    for (int i = 0; i < 3000; ++i)
        AddSms(b, "Inbox", kMay2009 + 100000 + i, "\"Me\" <+999> 1", "\"Ann\" <+111>",
               "long " + std::to_string(i));
    ImportFile(b.File(3000), "many.pvx");
    prompter.messages.clear();
    Select(ContactItem("+111"));
    // Without a delay the progress dialog appears at once, before the work can finish.
    frame()->SetProgressDelayMs(0);
    AnswerDays({}, {});
    const std::string path = dir.File("stopped.pdf");
    // The target already has content, so the end of the test can tell an untouched file from a
    // removed or half-written one.
    WriteAll(path, "mine");
    prompter.files.push_back(QString::fromStdString(path));
    bool cancelled = false;
    // Queued before Run, which blocks until the document is done or stopped; the timer fires when
    // events are handled during that work. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                // The dialog takes a click while the rest of the window is held back.
                auto* cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                cancel->click();
                cancelled = true;
            }
    });
    Run(res::ID_FILE_SAVE_PDF);
    // Shows that the timer found a visible progress dialog and clicked it; otherwise the later
    // checks would fail without telling why.
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Cancelled: nothing was written.");
    EXPECT_EQ(ReadAll(path), "mine");
}

TEST_F(DocumentWindowTest, PrintGoesThroughThePrintDialog) {
    Select(ContactItem("+111"));
    AnswerDays({}, {});
    const std::string path = dir.File("printed.pdf");
    // Queued after the days dialog because answers are used in the order in which the dialogs
    // open.
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        // A printer that writes a file: the test's stand-in for paper.
        dialog.printer()->setOutputFileName(QString::fromStdString(path));
        return int(QDialog::Accepted);
    });
    // A shortcut reaches only the active window, and this test prints by Ctrl+P instead of calling
    // the command.
    frame()->activateWindow();
    QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Printed 12 messages on 1 page.");
    const std::string text = PdfText(path);
    EXPECT_NE(text.find("Conversation with Ann (+111)"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
}

TEST_F(DocumentWindowTest, PreviewShowsThePages) {
    ImportFile([] {
        TransferBytes b;
        // 120 two-line messages, starting over five days after the first, so they follow the
        // twelve already stored and fill several pages.
        for (int i = 0; i < 120; ++i)
            AddSms(b, "Inbox", kMay2009 + 500000 + 60 * i, "\"Me\" <+999> 1", "\"Ann\" <+111>",
                   "preview " + std::to_string(i) + "\nsecond line");
        return b.File(120);
    }(), "preview.pvx");
    prompter.messages.clear();
    Select(ContactItem("+111"));
    AnswerDays({}, {}, ui::kPreviewResult);
    int pages = 0;
    prompter.dialogs.push_back([&](QDialog& d) {
        auto& preview = dynamic_cast<QPrintPreviewDialog&>(d);
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        // EXPECT with an if, because ASSERT returns no value and cannot be used in a lambda that
        // returns an int.
        EXPECT_NE(widget, nullptr);
        if (widget) {
            // Makes the preview paint its pages now; the count is only meaningful once they exist.
            widget->updatePreview();
            pages = widget->pageCount();
        }
        return int(QDialog::Rejected);
    });
    Run(res::ID_FILE_PRINT);
    EXPECT_GT(pages, 3);
    // Looking at the preview prints nothing, so no count of printed messages may be shown.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(DocumentSelection, ThePaneDecidesWhatTheDocumentHolds) {
    // A pane that shows nothing gives no selection, which is the case behind the nothing-to-print
    // message.
    EXPECT_FALSE(ui::DocumentSelectionOf(PaneSelection()));
    const auto folder = ui::DocumentSelectionOf(PaneSelection(ViewMode::Folder, "", "Sentedbox%"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, DocumentKind::Folder);
    // The pane's folder pattern ends in a wildcard for subfolders; the document keeps the bare
    // key, so "Sentedbox%" becomes "Sentedbox".
    EXPECT_EQ(folder->folderKey, "Sentedbox");
    // The filter's fields are folder, contact, first day and last day, in that order; each must
    // arrive in its own field of the selection.
    SearchRequest request{"birthday", {"Inbox", "+111", "2009-01-01", "2009-12-31"}};
    const auto search = ui::DocumentSelectionOf(PaneSelection(request));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->kind, DocumentKind::Search);
    EXPECT_EQ(search->searchWords, "birthday");
    EXPECT_EQ(search->folderKey, "Inbox");
    EXPECT_EQ(search->contactAddress, "+111");
    EXPECT_EQ(search->from, "2009-01-01");
    EXPECT_EQ(search->to, "2009-12-31");
}

}  // namespace
}  // namespace parvox::test
