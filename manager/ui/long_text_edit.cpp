/*
 * Stores an over-long line as several paragraphs and joins them again whenever text leaves the
 * box. SetText and pasting go through InsertText, which cuts lines with SoftBreaks and marks each
 * continuing paragraph in its block format; that mark is the only record of which breaks are not
 * real. Text and copying read back through TextBetween, which adds no line end before a marked
 * paragraph. Code that inserts a paragraph has to set or clear the mark itself, as the Ctrl+Return
 * branch does.
 */
#include "manager/ui/long_text_edit.h"

#include "manager/ui/message_view.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace parvox::ui {
namespace {

// Marks a paragraph that goes on the line of the paragraph before it.
constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 1;

// A format without the property reads as false, so an unmarked paragraph counts as a real line.
bool IsSoft(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kSoftBreakProperty);
}

QTextBlockFormat WithSoftBreak(QTextBlockFormat format, bool soft) {
    if (soft)
        format.setProperty(kSoftBreakProperty, true);
    else
        format.clearProperty(kSoftBreakProperty);
    return format;
}

}  // namespace

QList<qsizetype> SoftBreaks(QStringView line, qsizetype maxUnits) {
    QList<qsizetype> breaks;
    qsizetype start = 0;
    while (line.size() - start > maxUnits) {
        qsizetype cut = start + maxUnits;
        // Only the piece's last quarter is searched: a line without spaces stays linear.
        const qsizetype window = start + maxUnits * 3 / 4;
        // With maxUnits 4096 the first search covers units 3072 to 4095; a space at 3082 gives a
        // cut at 3083, so the space stays at the end of its piece. Without a space the cut moves
        // back one unit rather than split a surrogate pair, but never so far that the piece is
        // empty, which would stop the loop advancing.
        const qsizetype space = line.sliced(window, cut - window).lastIndexOf(u' ');
        if (space >= 0)
            cut = window + space + 1;
        else if (cut - 1 > start && line[cut - 1].isHighSurrogate() && line[cut].isLowSurrogate())
            --cut;
        breaks.push_back(cut);
        start = cut;
    }
    return breaks;
}

CLongTextEdit::CLongTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab and Shift+Tab move through the dialog; a message holds no tab typed by mistake.
    setTabChangesFocus(true);
}

void CLongTextEdit::InsertText(QTextCursor& cursor, const QString& text) {
    // The cursor may stand in a soft paragraph, so its mark is cleared before the format serves
    // for real line ends. The first line continues the cursor's own paragraph, whose format stays
    // as it is.
    const QTextBlockFormat hard = WithSoftBreak(cursor.blockFormat(), false);
    const QTextBlockFormat soft = WithSoftBreak(hard, true);
    const QStringList lines = TextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(hard);
        const QStringView line(lines[i]);
        qsizetype start = 0;
        for (qsizetype cut : SoftBreaks(line, kEditPieceUnits)) {
            cursor.insertText(line.sliced(start, cut - start).toString());
            cursor.insertBlock(soft);
            start = cut;
        }
        cursor.insertText(line.sliced(start).toString());
    }
}

void CLongTextEdit::SetText(const QString& text) {
    QTextDocument* doc = document();
    // Switching undo off drops the old history and keeps the load itself from being recorded as a
    // step.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    InsertText(cursor, text);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    // The box's own cursor is pushed along by the inserted text, so it is put back at the top.
    moveCursor(QTextCursor::Start);
}

QString CLongTextEdit::TextBetween(int from, int to) const {
    QString out;
    const QTextDocument* doc = document();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        // A line end belongs to the paragraph after it. With "ab" and "cd" as real lines, "cd"
        // starts at position 3, so the range 2 to 3 yields just the line end; this is why the loop
        // also takes a block starting exactly at `to`.
        if (b.position() > from && !IsSoft(b)) out += u'\n';
        const int start = qMax(from, b.position()) - b.position();
        // A block's length includes its separator, which is no part of the text.
        const int end = qMin(to, b.position() + b.length() - 1) - b.position();
        if (end > start) out += b.text().sliced(start, end - start);
    }
    return out;
}

QString CLongTextEdit::Text() const {
    // characterCount includes the final paragraph separator, so an empty box gives the range 0 to
    // 0 and an empty string.
    return TextBetween(0, document()->characterCount() - 1);
}

qsizetype CLongTextEdit::LongestParagraph() const {
    qsizetype longest = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        longest = qMax<qsizetype>(longest, b.length() - 1);
    return longest;
}

void CLongTextEdit::keyPressEvent(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Return belongs to the dialog (its default button); Ctrl+Return starts a new line.
        if (isReadOnly() || !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        // A real line end, whatever the paragraph it splits.
        cursor.insertBlock(WithSoftBreak(cursor.blockFormat(), false));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier));
    if (!isReadOnly() && plain && !cursor.hasSelection()) {
        // Across a soft break the key takes the character beyond it, as across a wrap.
        const bool back = key == Qt::Key_Backspace && cursor.atBlockStart() &&
                          IsSoft(cursor.block());
        const bool forward = key == Qt::Key_Delete && cursor.atBlockEnd() &&
                             cursor.block().next().isValid() && IsSoft(cursor.block().next());
        if (back || forward) {
            // The first deletion removes only the soft break, the second the character the user
            // meant; one edit block makes them a single undo step.
            cursor.beginEditBlock();
            if (back) {
                cursor.deletePreviousChar();  // joins the pieces
                cursor.deletePreviousChar();
            } else {
                cursor.deleteChar();
                cursor.deleteChar();
            }
            cursor.endEditBlock();
            setTextCursor(cursor);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CLongTextEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    QTextCursor cursor = textCursor();
    // Removing the selection and inserting share one edit block, so a single undo brings the
    // replaced text back.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertText(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* CLongTextEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    // selectionStart is the lower position whichever way the user dragged, as TextBetween needs.
    mime->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

}  // namespace parvox::ui
