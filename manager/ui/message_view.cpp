#include "manager/ui/message_view.h"

#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/display_text.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace parvox::ui {

double TwipsToPixels(int twips, int dpi) { return twips * double(dpi) / 1440.0; }

QStringList TextLines(const QString& text) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(kBreak);
}

QStringList EntryTextLines(const QString& text) {
    QStringList lines = TextLines(text);
    if (!lines.back().isEmpty()) lines.append(QString());
    return lines;
}

CConversationEdit::CConversationEdit(CMainFrame& frame, QWidget* parent) : QTextEdit(parent), frame_(frame) {
    setObjectName(QStringLiteral("conversationText"));
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
}

void CConversationEdit::AppendLine(const QString& line, const QColor& colour, bool indented,
                             const QString& note, bool marked) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block = cursor.blockFormat();
    block.setLeftMargin(indented ? TwipsToPixels(kTextIndentTwips, logicalDpiX()) : 0.0);
    QTextCharFormat chars;
    chars.setFontPointSize(kTextPointSize);
    chars.setFontWeight(QFont::Normal);
    chars.setFontItalic(false);
    chars.setFontUnderline(false);
    chars.setFontStrikeOut(false);
    chars.setAnchor(false);
    chars.setForeground(colour);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
    if (!marked) {
        cursor.insertText(line, chars);
    } else {
        QTextCharFormat match = chars;
        match.setBackground(kMatchYellow);
        match.setFontWeight(QFont::Bold);
        bool in = false;
        QString part;
        auto flush = [&] {
            if (!part.isEmpty()) cursor.insertText(part, in ? match : chars);
            part.clear();
        };
        for (QChar c : line) {
            if (c == QChar(kMarkStart) || c == QChar(kMarkEnd)) {
                flush();
                in = c == QChar(kMarkStart);
            } else {
                part += c;
            }
        }
        flush();
    }
    if (!note.isEmpty()) {
        QTextCharFormat noteChars = chars;
        noteChars.setForeground(kNoteGrey);
        noteChars.setFontItalic(true);
        cursor.insertText(note, noteChars);
    }
    // The line's end: the next line starts a paragraph of its own.
    cursor.insertBlock(block, chars);
}

QString CConversationEdit::TextWithCrlf() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QMimeData* CConversationEdit::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    QString text = textCursor().selection().toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    mime->setText(text);
    return mime;
}

void CConversationEdit::OnCopy() { copy(); }
void CConversationEdit::OnSelectAll() { selectAll(); }

void CConversationEdit::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CConversationEdit::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    QAction* copyItem = menu.addAction(QString::fromLatin1(res::kCopyTextItem));
    copyItem->setData(res::ID_COPY_TEXT);
    copyItem->setEnabled(textCursor().hasSelection());
    QAction* all = menu.addAction(QString::fromLatin1(res::kSelectAllItem));
    all->setData(res::ID_SELECT_ALL);
    QAction* chosen = frame_.GetPrompter().PopupMenu(menu, globalPos);
    if (chosen == copyItem && copyItem->isEnabled())
        OnCopy();
    else if (chosen == all)
        OnSelectAll();
}

CMessageView::CMessageView(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), edit_(new CConversationEdit(frame, this)) {
    setObjectName(QStringLiteral("conversationPage"));
}

void CMessageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    edit_->setGeometry(rect());
}

void CMessageView::Clear() { edit_->clear(); }

void CMessageView::BeginPage() { QTextCursor(edit_->document()).beginEditBlock(); }
void CMessageView::EndPage() { QTextCursor(edit_->document()).endEditBlock(); }

void CMessageView::ScrollToTop() {
    edit_->moveCursor(QTextCursor::Start);
    edit_->verticalScrollBar()->setValue(0);
}

void CMessageView::AppendEntry(ViewMode mode, const PageMessage& m, const ShownText& text,
                               bool marked) {
    const MessageTexts& t = m.texts;
    if (mode == ViewMode::Contact) {
        edit_->AppendLine(DisplayText(t.sender + t.time), t.sent ? kSentGreen : kHeaderBlue,
                          false);
    } else {
        edit_->AppendLine(QString::fromLatin1(res::kSenderHeader) + DisplayText(t.sender),
                          kHeaderBlue, false);
        edit_->AppendLine(QString::fromLatin1(res::kRecipientsHeader) + DisplayText(t.recipients),
                          kHeaderBlue, false);
        edit_->AppendLine(QString::fromLatin1(res::kTimeHeader) + DisplayText(t.time),
                          kHeaderBlue, false);
    }
    QStringList lines = EntryTextLines(text.start);
    // A match that spans a line break (a phrase) goes on in the next line.
    for (qsizetype i = 1; marked && i < lines.size(); ++i) {
        const qsizetype start = lines[i - 1].lastIndexOf(QChar(kMarkStart));
        if (start >= 0 && lines[i - 1].indexOf(QChar(kMarkEnd), start) < 0)
            lines[i].prepend(QChar(kMarkStart));
    }
    // The note of a cut text follows its last shown line, before the blank line.
    const qsizetype noted = lines.size() - 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        edit_->AppendLine(lines[i], kTextBlack, true,
                          i == noted && text.moreCharacters
                              ? MoreCharactersNote(text.moreCharacters)
                              : QString(),
                          marked);
    }
}

}  // namespace parvox::ui
