// CLongTextEdit: the edit dialog's text box, usable with a text of many megabytes. The text
// engine lays out a paragraph whole, and a line without spaces costs it time that grows with
// the square of its length (a 1 MiB line: minutes per keystroke). So a line longer than a piece
// is held as several paragraphs joined by soft breaks, which the box wraps like any other line
// end but which are no part of the text: Text(), copying and dragging leave them out, and
// Ctrl+Return and pasting make real line ends. As in a dialog's text box, Return is left to the
// dialog (its default button) and Tab moves the focus. GUI thread only.
#pragma once

#include <QPlainTextEdit>

namespace parvox::ui {

// A line is held in paragraphs of at most this many UTF-16 units.
inline constexpr qsizetype kEditPieceUnits = 4096;

// Where a line longer than maxUnits is cut into pieces: after the last space of a piece when
// there is one in its last quarter, otherwise at maxUnits, never inside a surrogate pair.
// Ascending positions inside the line; none for a line that fits.
QList<qsizetype> SoftBreaks(QStringView line, qsizetype maxUnits);

class CLongTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CLongTextEdit(QWidget* parent);

    // Replaces the text (line ends CR LF, LF or CR); the undo history starts afresh.
    void SetText(const QString& text);
    // The text with LF line ends and without the soft breaks.
    QString Text() const;
    // The longest paragraph the box holds, in UTF-16 units (what one layout costs).
    qsizetype LongestParagraph() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Inserts text at the cursor: its line ends as real ones, its long lines in pieces.
    static void InsertText(QTextCursor& cursor, const QString& text);
    QString TextBetween(int from, int to) const;
};

}  // namespace parvox::ui
