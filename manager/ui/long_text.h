// How much of a long message text the pages lay out. Laying out a text of megabytes (worst of
// all one without spaces, which has nowhere to wrap) takes the text engine minutes and
// gigabytes, so the pages show the start of a long text and say how much more there is; the
// edit dialog holds the whole text. Pure functions over the display text.
#pragma once

#include <QString>
#include <QStringView>

#include <limits>

namespace parvox::ui {

// The conversation page lays out at most this much of one message: more than a screenful of
// the pane at its 10-point text in the window's first size, and more than any real SMS.
inline constexpr qsizetype kPageTextChars = 2000;
inline constexpr qsizetype kPageTextLines = 40;
// A list cell shows one line, cut at the column's edge: this is wider than any screen.
inline constexpr qsizetype kCellTextChars = 500;
inline constexpr qsizetype kAnyLines = std::numeric_limits<qsizetype>::max();

struct TextCut {
    qsizetype shown = 0;           // UTF-16 units of the start that is shown
    qsizetype moreCharacters = 0;  // characters left out (0: the whole text shows)
    friend bool operator==(const TextCut&, const TextCut&) = default;
};

// The longest start of `text` with at most maxChars characters (a surrogate pair is one
// character) and at most maxLines lines (CR LF, LF and a lone CR each end a line; a final line
// break starts no line of its own). The start never ends inside a character or between a CR
// and its LF; when lines are the limit it ends before the line break.
TextCut CutText(QStringView text, qsizetype maxChars, qsizetype maxLines);

// The start of a message text that a page shows, and how many characters it leaves out.
struct ShownText {
    QString start;
    qsizetype moreCharacters = 0;
};

// What the conversation page shows of a display text: at most kPageTextChars characters and
// kPageTextLines lines.
ShownText PageShare(const QString& text);

// A list cell of that: one line (line breaks become spaces) of at most kCellTextChars
// characters, then the note when anything is left out.
QString CellText(const ShownText& shown);

// The characters of a text (a surrogate pair is one).
qsizetype CharacterCount(QStringView text);

// The note after a cut text: "… [N more characters ...]" (string IDS_MORE_CHARACTERS).
QString MoreCharactersNote(qsizetype moreCharacters);

}  // namespace parvox::ui
