// CMessageView: the "Message View" page, the current page's messages as read-only rich text,
// oldest first. CConversationEdit is its text control with the copy / select-all context menu.
// GUI thread only.
#pragma once

#include "manager/database/pane.h"
#include "manager/ui/long_text.h"

#include <QColor>
#include <QTextEdit>
#include <QWidget>

namespace parvox::ui {

class CMainFrame;

inline const QColor kHeaderBlue(0, 0, 255);
inline const QColor kSentGreen(0, 128, 64);
inline const QColor kTextBlack(0, 0, 0);
inline const QColor kNoteGrey(112, 112, 112);  // the note after a cut text
inline const QColor kMatchYellow(255, 236, 139);  // behind a search's matched words
inline constexpr int kTextIndentTwips = 200;
inline constexpr int kTextPointSize = 10;

// Twips (1/1440 inch) in pixels at a resolution in dots per inch.
double TwipsToPixels(int twips, int dpi);

// The message text's lines: it is written as stored, so each of its line breaks (CR LF, LF or
// a lone CR) starts another line.
QStringList TextLines(const QString& text);
// The lines of a message's entry text: its lines, always ending with an empty one, so that one
// blank line parts the entry from the next header whether or not the text ends with a line
// break (texts from the phone do, texts edited in the window do not).
QStringList EntryTextLines(const QString& text);

class CConversationEdit : public QTextEdit {
    Q_OBJECT
public:
    CConversationEdit(CMainFrame& frame, QWidget* parent);

    // Appends one line in the given colour; indented lines get the 200-twip start indent. A
    // note follows the line in grey italics. With `marked` the parts of the line between
    // U+0001 and U+0002 (a search's matches) are written bold on yellow, without the marks.
    void AppendLine(const QString& line, const QColor& colour, bool indented,
                    const QString& note = {}, bool marked = false);
    // The whole text with CR LF line ends, as the entries were written.
    QString TextWithCrlf() const;

    void OnCopy();       // the menu's Copy
    void OnSelectAll();  // the menu's Select All
    // The context menu at a screen position.
    void ShowContextMenu(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    CMainFrame& frame_;
};

class CMessageView : public QWidget {
    Q_OBJECT
public:
    CMessageView(CMainFrame& frame, QWidget* parent);

    // One message's entry: in folder mode three blue header lines, in contact mode one header
    // line (blue received, green sent); then the text in black, indented.
    // The text shows as far as `text` goes, with a note of what is left out.
    // `marked`: the text holds a search's marks (see AppendLine).
    void AppendEntry(ViewMode mode, const PageMessage& message, const ShownText& text,
                     bool marked = false);
    void Clear();
    void ScrollToTop();
    // Around the entries of one page: the text is laid out once, at the end, instead of after
    // every line.
    void BeginPage();
    void EndPage();
    CConversationEdit* Edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CConversationEdit* edit_;
};

}  // namespace parvox::ui
