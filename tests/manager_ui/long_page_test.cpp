// Pages and the edit dialog with texts of megabytes: what is laid out stays bounded, the page
// says how much of a text it leaves out, and the edit dialog holds and saves the whole text.
#include "manager/ui/edit_dialog.h"
#include "manager/ui/long_text.h"
#include "manager/ui/long_text_edit.h"
#include "tests/manager_ui/window_fixture.h"
#include "tests/support/long_messages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace parvox::test {
namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

// The full text of LongMessagesSql's message number n.
QString LongText(int n, int64_t length) {
    return QString::asprintf("m%02d-", n) + QString(length, u'x');
}

class LongPageTest : public WindowTest {
protected:
    void Insert(int count, int64_t length) {
        Raw(LongMessagesSql(count, length));
        tree()->FillTree();
    }
    // Opens the edit dialog on the selected row and hands it to `act`.
    void Edit(const std::function<int(ui::CMessageEditDlg&)>& act) {
        prompter.dialogs.push_back(
            [act](QDialog& d) { return act(dynamic_cast<ui::CMessageEditDlg&>(d)); });
        pane()->ListPage()->OnEditMessage();
    }
    std::string Stored(int id) {
        auto rows = SqliteQuery(db(), "select Subject from smsmsg where msgid = " +
                                          std::to_string(id));
        return rows && !rows->empty() ? GetText(rows->front(), "Subject") : "?";
    }
};

TEST_F(LongPageTest, APageOfMegabyteTextsShowsTheirStartsAndTheEditDialogAll) {
    Insert(50, kMiB);
    Select(FolderItem(1));
    ASSERT_EQ(ListRows(), 50);
    const qsizetype total = 4 + kMiB;
    const QString note = ui::MoreCharactersNote(total - ui::kPageTextChars);

    // The conversation: per message three header lines and the text's start with the note.
    QTextDocument* doc = rich()->document();
    int texts = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith('m')) continue;
        ++texts;
        EXPECT_EQ(b.text(), LongText(texts, kMiB).first(ui::kPageTextChars) + note) << texts;
        // The note is no part of the text: grey and in italics after the black text.
        const QTextFragment last = (--b.end()).fragment();
        EXPECT_EQ(last.text(), note);
        EXPECT_EQ(last.charFormat().foreground().color(), ui::kNoteGrey);
        EXPECT_TRUE(last.charFormat().fontItalic());
    }
    EXPECT_EQ(texts, 50);
    // What the page lays out is bounded by the cut, not by the texts.
    EXPECT_LT(doc->characterCount(), 50 * (ui::kPageTextChars + note.size() + 200));
    EXPECT_GT(doc->documentLayout()->documentSize().height(), 0);

    // The list: one line per row, its start, then the note.
    for (int r = 0; r < 50; ++r) {
        const QString cell = Row(r).at(4);
        EXPECT_EQ(cell, LongText(r + 1, kMiB).first(ui::kCellTextChars) +
                            ui::MoreCharactersNote(total - ui::kCellTextChars))
            << r;
    }

    // The whole text is in the edit dialog, and an unchanged save writes it back as it was.
    SelectRows({49});
    Edit([&](ui::CMessageEditDlg& d) {
        EXPECT_EQ(d.TextBox()->Text(), LongText(50, kMiB));
        EXPECT_LE(d.TextBox()->LongestParagraph(), ui::kEditPieceUnits);
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Stored(50), LongText(50, kMiB).toStdString());
}

TEST_F(LongPageTest, AHundredThousandShortLinesShowTheirFirstLines) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + "\n";
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "", "\"Ann\" <+111>", text);
    ImportFile(b.File(1));
    Select(FolderItem(1));
    int lines = 0;
    QString lastLine;
    for (QTextBlock blk = rich()->document()->begin(); blk.isValid(); blk = blk.next())
        if (blk.text().startsWith("line ")) {
            ++lines;
            lastLine = blk.text();
        }
    EXPECT_EQ(lines, ui::kPageTextLines);
    const qsizetype shown = QString::fromStdString(text).indexOf("\nline 40\n");
    EXPECT_EQ(lastLine, "line 39" + ui::MoreCharactersNote(qsizetype(text.size()) - shown));
    EXPECT_LT(Row(0).at(4).size(), ui::kCellTextChars + 200);
}

TEST_F(LongPageTest, SixteenMegabyteTextOpensAndEditsInPieces) {
    const int64_t length = 16 * kMiB - 8;
    Insert(1, length);
    Select(FolderItem(1));
    SelectRows({0});
    Edit([&](ui::CMessageEditDlg& d) {
        ui::CLongTextEdit* box = d.TextBox();
        EXPECT_EQ(box->Text().size(), 4 + length);
        EXPECT_LE(box->LongestParagraph(), ui::kEditPieceUnits);
        d.show();
        QApplication::processEvents();
        // Typing at the end lays out one piece, not the text.
        box->moveCursor(QTextCursor::End);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Exclam, Qt::NoModifier, "!");
        QApplication::sendEvent(box, &key);
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(prompter.messages.empty());
    const std::string stored = Stored(1);
    EXPECT_EQ(stored.size(), size_t(4 + length + 1));
    EXPECT_EQ(stored.substr(0, 8), "m01-xxxx");
    EXPECT_EQ(stored.back(), '!');
}

TEST_F(LongPageTest, AnUnchangedSaveKeepsNoBreakSpaces) {
    TransferBytes b;
    AddSms(b, "Inbox", kMay2009, "", "\"Ann\" <+111>", "10\xC2\xA0km left");
    ImportFile(b.File(1));
    prompter.messages.clear();
    Select(FolderItem(1));
    SelectRows({0});
    Edit([](ui::CMessageEditDlg& d) {
        d.accept();
        return d.result();
    });
    EXPECT_EQ(Stored(1), "10\xC2\xA0km left");
}

TEST(SoftBreaks, CutsLongLinesIntoPieces) {
    EXPECT_TRUE(ui::SoftBreaks(u"short", 10).isEmpty());
    EXPECT_TRUE(ui::SoftBreaks(u"exactly10!", 10).isEmpty());
    EXPECT_EQ(ui::SoftBreaks(QString(25, u'x'), 10), (QList<qsizetype>{10, 20}));
    // After a space in the piece's last quarter; a space earlier does not count.
    EXPECT_EQ(ui::SoftBreaks(u"abcdefgh ijklmnopqrst", 10), (QList<qsizetype>{9, 19}));
    EXPECT_EQ(ui::SoftBreaks(u"ab cdefghijklmn", 10), (QList<qsizetype>{10}));
    // Never inside a surrogate pair.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(ui::SoftBreaks(QString(9, u'x') + grin + "yy", 10), (QList<qsizetype>{9}));
}

class LongTextEditTest : public ::testing::Test {
protected:
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&box, &press);
    }
    // The box on a text of one long line (three pieces) and a short one.
    void SetUp() override { box.SetText(QString(10000, u'a') + "\r\nend"); }
    // Moves the cursor to a position of the document.
    void At(int position) {
        QTextCursor c = box.textCursor();
        c.setPosition(position);
        box.setTextCursor(c);
    }

    ui::CLongTextEdit box{nullptr};
};

TEST_F(LongTextEditTest, SoftBreaksAreNoPartOfTheText) {
    EXPECT_EQ(box.document()->blockCount(), 4);  // 4096 + 4096 + 1808, "end"
    EXPECT_EQ(box.Text(), QString(10000, u'a') + "\nend");
    // Copying across a soft break and a real line end.
    QTextCursor c = box.textCursor();
    c.setPosition(4090);
    c.setPosition(box.document()->characterCount() - 2, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    box.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString(10000 - 4090, u'a') + "\nen");
    // A no-break space stays one.
    box.SetText(QStringLiteral("a\u00A0b"));
    EXPECT_EQ(box.Text(), QStringLiteral("a\u00A0b"));
}

TEST_F(LongTextEditTest, KeysAndPastingKeepTheLineEndsTheUserMeans) {
    // Ctrl+Return inside the second piece: a real line end there, the rest of the line goes on.
    At(4097 + 10);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QString(4096 + 10, u'a') + "\n" + QString(10000 - 4106, u'a') + "\nend");
    // Backspace at the start of a piece takes the character before the soft break.
    box.SetText(QString(10000, u'a') + "\r\nend");
    At(4097);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QString(9999, u'a') + "\nend");
    box.undo();
    EXPECT_EQ(box.Text(), QString(10000, u'a') + "\nend");
    // Delete at the end of a piece takes the character after it.
    At(4096);
    Key(Qt::Key_Delete);
    EXPECT_EQ(box.Text(), QString(9999, u'a') + "\nend");
    // Pasting a long line and a line end.
    box.SetText("end");
    auto* data = new QMimeData;
    data->setText(QString(9000, u'b') + "\r\n");
    QApplication::clipboard()->setMimeData(data);
    box.paste();
    EXPECT_EQ(box.Text(), QString(9000, u'b') + "\nend");
    EXPECT_LE(box.LongestParagraph(), ui::kEditPieceUnits);
}

}  // namespace
}  // namespace parvox::test
