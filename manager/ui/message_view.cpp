/*
 * Writes a page of messages into a read-only text document and puts the attachments' pictures in
 * as they become ready. The caller brackets its AppendEntry calls with BeginPage and EndPage; an
 * entry's paragraphs are stamped with its message id, and its attachments become pictures or lines
 * whose links carry the part id. A picture not in the cache gets a placeholder, EndPage sends the
 * missing ones to the loader, and ShowArrived later changes the placeholder into the picture or a
 * line. Clicks, the keyboard and the context menu find the message and part again through the
 * stamps and links.
 */
#include "manager/ui/message_view.h"

#include "manager/database/document.h"
#include "manager/resources/resource.h"
#include "manager/resources/window_texts.h"
#include "manager/ui/attachment_actions.h"
#include "manager/ui/attachment_icons.h"
#include "manager/ui/attachment_rules.h"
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
namespace {

// The document's name of a kind's icon.
QString IconName(AttachmentKind kind) {
    return QStringLiteral("attachment-icon:%1").arg(static_cast<int>(kind));
}

// The characters of one link: an attachment's picture or line.
QTextCharFormat LinkFormat(QTextCharFormat chars, const QString& href, const QString& tip) {
    chars.setAnchor(true);
    chars.setAnchorHref(href);
    chars.setToolTip(tip);
    return chars;
}

// An attachment's line at the cursor: its icon and its text, both the link `href`.
void InsertPartLine(QTextCursor& cursor, const QString& iconName, const QString& text,
                    const QString& href, const QString& tip) {
    QTextImageFormat icon;
    icon.setName(iconName);
    icon.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // LinkFormat returns a plain character format that still holds the image's properties;
    // toImageFormat gives the image type back. If the cursor has a selection, this insertion
    // replaces it, which ReplacePictureByLine relies on.
    cursor.insertImage(LinkFormat(icon, href, tip).toImageFormat());
    QTextCharFormat chars;
    chars.setFontPointSize(kTextPointSize);
    chars.setForeground(kPartLinkBlue);
    chars = LinkFormat(chars, href, tip);
    cursor.insertText(QStringLiteral(" "), chars);
    chars.setFontUnderline(true);
    cursor.insertText(text, chars);
}

}  // namespace

// A twip is 1/1440 inch: 720 twips at 96 dpi are 48 pixels.
double TwipsToPixels(int twips, int dpi) { return twips * double(dpi) / 1440.0; }

// The pair \r\n comes first in the pattern, so it counts as one break: "a\r\nb" gives two lines,
// not three. An empty text gives one empty line, so the list is never empty.
QStringList TextLines(const QString& text) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(kBreak);
}

// The last line returned is empty in each case, and AppendEntry uses it as the blank line that
// ends an entry: "a" and "a\n" both give "a" and "", and an empty text gives "" alone.
QStringList EntryTextLines(const QString& text) {
    QStringList lines = TextLines(text);
    if (!lines.back().isEmpty()) lines.append(QString());
    return lines;
}

CConversationEdit::CConversationEdit(CMainFrame& frame, AttachmentMenuHost& host, QWidget* parent)
    : QTextBrowser(parent), frame_(frame), host_(host) {
    setObjectName(QStringLiteral("conversationText"));
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The attachments' links take the keyboard's Tab and Return, and the mouse's click.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setUndoRedoEnabled(false);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (const auto part = PartIdOfLink(link)) emit PartActivated(*part);
    });
}

QVariant CConversationEdit::loadResource(int, const QUrl&) { return {}; }

QTextBlockFormat CConversationEdit::LineBlock(QTextCursor& cursor, bool indented) const {
    QTextBlockFormat block = cursor.blockFormat();
    block.setLeftMargin(indented ? TwipsToPixels(kTextIndentTwips, logicalDpiX()) : 0.0);
    // entry_ is stamped on the paragraph for EntryAt to read back. The format is returned so that
    // the paragraph inserted after this one starts with the same margin and stamp.
    block.setProperty(kEntryIdProperty, static_cast<qlonglong>(entry_));
    cursor.setBlockFormat(block);
    return block;
}

std::optional<int64_t> CConversationEdit::EntryAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !block.blockFormat().hasProperty(kEntryIdProperty)) return std::nullopt;
    return block.blockFormat().property(kEntryIdProperty).toLongLong();
}

void CConversationEdit::AppendLine(const QString& line, const QColor& colour, bool indented,
                             const QString& note, bool marked) {
    QTextCursor cursor(document());
    // The document ends with an empty paragraph, the one this line goes into; the insertBlock at
    // the end leaves the next.
    cursor.movePosition(QTextCursor::End);
    const QTextBlockFormat block = LineBlock(cursor, indented);
    QTextCharFormat chars;
    chars.setFontPointSize(kTextPointSize);
    chars.setFontWeight(QFont::Normal);
    chars.setFontItalic(false);
    chars.setFontUnderline(false);
    chars.setFontStrikeOut(false);
    chars.setAnchor(false);
    chars.setForeground(colour);
    // An empty line has no characters to give it a height; the paragraph's own character format
    // does.
    cursor.setBlockCharFormat(chars);
    if (!marked) {
        cursor.insertText(line, chars);
    } else {
        // The marks split the line into runs and are not written themselves: a, start mark, bc,
        // end mark, d gives a and d plain and bc bold on yellow. A line that is not marked goes in
        // as one run.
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
        // Writes what follows the last mark; after a start mark without an end, that run is
        // highlighted up to the line's end.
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

void CConversationEdit::AppendPictures(const std::vector<Picture>& pictures) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextBlockFormat block = LineBlock(cursor, true);
    QTextCharFormat gap;
    gap.setFontPointSize(kTextPointSize);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The space between gives the line a place to wrap.
        if (i) cursor.insertText(QStringLiteral(" "), gap);
        QTextImageFormat image;
        image.setName(pictures[i].name);
        image.setWidth(pictures[i].size.width());
        image.setHeight(pictures[i].size.height());
        // Pictures of different heights line up at their tops.
        image.setVerticalAlignment(QTextCharFormat::AlignTop);
        // merge adds the link's properties and leaves the name, size and alignment as set above.
        image.merge(LinkFormat({}, PartLink(pictures[i].partId).toString(), pictures[i].tip));
        cursor.insertImage(image);
    }
    // An empty character format, so the next paragraph does not take over the link.
    cursor.insertBlock(block, QTextCharFormat());
}

void CConversationEdit::AppendPartLine(const QString& iconName, const QString& text,
                                       int64_t partId, const QString& tip) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextBlockFormat block = LineBlock(cursor, true);
    InsertPartLine(cursor, iconName, text, PartLink(partId).toString(), tip);
    cursor.insertBlock(block, QTextCharFormat());
}

// A fragment is a run of one format, and each picture in it is one character: a fragment at 40
// with length 2 gives 40 and 41. The positions come out in rising order, which
// ReplacePictureByLine needs.
std::vector<int> CConversationEdit::PicturePositions(const QString& name) const {
    std::vector<int> found;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.isImageFormat() && format.toImageFormat().name() == name)
                for (int i = 0; i < f.length(); ++i) found.push_back(f.position() + i);
        }
    return found;
}

void CConversationEdit::SetPicture(const QString& name, const QPixmap& pixmap) {
    document()->addResource(QTextDocument::ImageResource, QUrl(name), pixmap);
    for (int at : PicturePositions(name)) {
        QTextCursor cursor(document());
        cursor.setPosition(at);
        // charFormat describes the character before the cursor, so the cursor has to end up behind
        // the picture.
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        QTextImageFormat image = cursor.charFormat().toImageFormat();
        // With the size unchanged the format can stay, which spares a new layout; the repaint at
        // the end is enough.
        if (image.width() == pixmap.width() && image.height() == pixmap.height()) continue;
        image.setWidth(pixmap.width());
        image.setHeight(pixmap.height());
        cursor.setCharFormat(image);
    }
    viewport()->update();
}

void CConversationEdit::ReplacePictureByLine(const QString& name, const QString& iconName,
                                             const QString& text) {
    // From the last, so that the positions before stay where they are.
    const std::vector<int> positions = PicturePositions(name);
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        QTextCursor cursor(document());
        cursor.setPosition(*at);
        cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
        // Read before InsertPartLine removes the picture, since link and tool tip come from it.
        const QTextImageFormat picture = cursor.charFormat().toImageFormat();
        // In place of the picture, with its link.
        InsertPartLine(cursor, iconName, text, picture.anchorHref(), picture.toolTip());
    }
}

std::optional<int64_t> CConversationEdit::PartAt(const QPoint& viewportPos) const {
    return PartIdOfLink(QUrl(anchorAt(viewportPos)));
}

std::optional<int64_t> CConversationEdit::FocusedPart() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return std::nullopt;
    // A link the keyboard reached is selected whole: its characters carry the link.
    QTextCursor first(document());
    // The format of a character is read from the position behind it: for a selection from 10 to 15
    // this looks at character 10, and last, placed at 15, at character 14.
    first.setPosition(cursor.selectionStart() + 1);
    const QTextCharFormat format = first.charFormat();
    if (!format.isAnchor()) return std::nullopt;
    const auto part = PartIdOfLink(QUrl(format.anchorHref()));
    // The whole selection is that one link.
    QTextCursor last(document());
    last.setPosition(cursor.selectionEnd());
    if (last.charFormat().anchorHref() != format.anchorHref()) return std::nullopt;
    return part;
}

QString CConversationEdit::TextWithCrlf() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Goes through the fragments itself because a picture has to come out as its label. With Hello as
// the paragraph at 0 and the next one at 6, the range from 2 to 8 gives llo, a line break and two
// characters.
QString CConversationEdit::PlainText(int from, int to) const {
    QString text;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to;
         b = b.next()) {
        if (b.position() > from) text += u'\n';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int start = std::max(from, f.position());
            const int end = std::min(to, f.position() + f.length());
            if (start >= end) continue;
            const QTextCharFormat format = f.charFormat();
            if (!format.isImageFormat()) {
                text += f.text().mid(start - f.position(), end - start);
            } else if (IsThumbnailName(format.toImageFormat().name())) {
                // A picture reads as its label; a line's icon is followed by its text anyway.
                text += format.toolTip();
            }
        }
    }
    return text;
}

// Qt calls this for copying and dragging. It offers plain text alone, with \r\n line ends, and the
// caller takes over the object.
QMimeData* CConversationEdit::createMimeDataFromSelection() const {
    auto* mime = new QMimeData;
    const QTextCursor cursor = textCursor();
    QString text = PlainText(cursor.selectionStart(), cursor.selectionEnd());
    text.replace(u'\n', QStringLiteral("\r\n"));
    mime->setText(text);
    return mime;
}

void CConversationEdit::OnCopy() { copy(); }
void CConversationEdit::OnSelectAll() { selectAll(); }

void CConversationEdit::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
}

void CConversationEdit::ShowContextMenu(const QPoint& globalPos, bool fromKeyboard) {
    const QPoint at = viewport()->mapFromGlobal(globalPos);
    // A menu opened by key has no meaningful point, so the selected link and the selection's start
    // stand in for it.
    const std::optional<int64_t> part = fromKeyboard ? FocusedPart() : PartAt(at);
    const std::optional<int64_t> entry =
        EntryAt(fromKeyboard ? textCursor().selectionStart() : cursorForPosition(at).position());
    QMenu menu(this);
    QAction* copyItem = menu.addAction(QString::fromLatin1(res::kCopyTextItem));
    copyItem->setData(res::ID_COPY_TEXT);
    copyItem->setEnabled(textCursor().hasSelection());
    QAction* all = menu.addAction(QString::fromLatin1(res::kSelectAllItem));
    all->setData(res::ID_SELECT_ALL);
    // Over an MMS with attachments: the part under the menu, and all of the message's.
    QAction* saveOne = nullptr;
    QAction* saveAll = nullptr;
    if (entry && host_.HasAttachments(*entry)) {
        menu.addSeparator();
        saveOne = menu.addAction(QString::fromLatin1(res::kSaveAttachmentItem));
        saveOne->setData(res::ID_SAVE_ATTACHMENT);
        saveOne->setEnabled(part.has_value());
        saveAll = menu.addAction(QString::fromLatin1(res::kSaveAllAttachmentsItem));
        saveAll->setData(res::ID_SAVE_ALL_ATTACHMENTS);
    }
    QAction* chosen = frame_.GetPrompter().PopupMenu(menu, globalPos);
    // Keeps the uses of the optionals below valid: saveOne is enabled only with a part, and
    // saveAll exists only with an entry. Both may still be null here, so a null chosen must not
    // reach the comparisons.
    if (!chosen || !chosen->isEnabled()) return;
    if (chosen == copyItem)
        OnCopy();
    else if (chosen == all)
        OnSelectAll();
    else if (chosen == saveOne)
        host_.SaveAttachment(*part);
    else if (chosen == saveAll)
        host_.SaveAllAttachments(*entry);
}

CMessageView::CMessageView(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), edit_(new CConversationEdit(frame, *this, this)),
      actions_(std::make_unique<CAttachmentActions>(frame)) {
    setObjectName(QStringLiteral("conversationPage"));
    connect(edit_, &CConversationEdit::PartActivated, this, &CMessageView::OpenPart);
    // Fires once, when the event loop next runs, so thumbnails that arrive close together are
    // shown in one go.
    showArrived_.setSingleShot(true);
    showArrived_.setInterval(0);
    connect(&showArrived_, &QTimer::timeout, this, &CMessageView::ShowArrived);
}

// The loader's threads end before the page's members go.
CMessageView::~CMessageView() { loader_.reset(); }

void CMessageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    edit_->setGeometry(rect());
}

// cache_ and arrived_ stay: finished thumbnails can serve a later page, and ShowArrived does not
// show those whose key waiting_ no longer holds.
void CMessageView::Clear() {
    edit_->clear();
    parts_.clear();
    attachments_.clear();
    toLoad_.clear();
    waiting_.clear();
}

// The edit block belongs to the document, so it outlives this cursor, and EndPage closes it
// through another one. Each call needs its EndPage; in between, the layout is held back until the
// whole page is in.
void CMessageView::BeginPage() { QTextCursor(edit_->document()).beginEditBlock(); }

void CMessageView::EndPage() {
    QTextCursor(edit_->document()).endEditBlock();
    // Pictures of an earlier page still waiting are of no use now; those under way are kept.
    if (!loader_ && toLoad_.empty()) return;
    // The loader is made with the first page that lacks a picture; from then on Load is called
    // even with an empty list.
    if (!loader_)
        loader_ = std::make_unique<ThumbnailLoader>(
            frame_.ActiveDocument().Path(), this,
            [this](const Thumbnail& thumbnail) { OnThumbnail(thumbnail); });
    loader_->Load(std::move(toLoad_));
    // A moved-from vector has no guaranteed contents, so it is emptied for the next page.
    toLoad_.clear();
}

const MmsPart* CMessageView::PartOfPage(int64_t partId) const {
    const auto it = parts_.find(partId);
    return it == parts_.end() ? nullptr : &it->second;
}

void CMessageView::OpenPart(int64_t partId) {
    // A copy: the command may reload the page, and with it the page's parts.
    if (const MmsPart* part = PartOfPage(partId)) actions_->Open(this, MmsPart(*part));
}

bool CMessageView::HasAttachments(int64_t msgId) const {
    const auto it = attachments_.find(msgId);
    return it != attachments_.end() && !it->second.empty();
}

void CMessageView::SaveAttachment(int64_t partId) {
    if (const MmsPart* part = PartOfPage(partId)) actions_->SaveAs(this, MmsPart(*part));
}

void CMessageView::SaveAllAttachments(int64_t msgId) {
    const auto it = attachments_.find(msgId);
    if (it != attachments_.end()) actions_->SaveAll(this, std::vector<MmsPart>(it->second));
}

QString CMessageView::IconOf(const MmsPart& part) {
    const AttachmentKind kind = KindOfAttachment(part.contentType);
    const QString icon = IconName(kind);
    QTextDocument* doc = edit_->document();
    if (!doc->resource(QTextDocument::ImageResource, QUrl(icon)).isValid())
        doc->addResource(QTextDocument::ImageResource, QUrl(icon),
                         QPixmap::fromImage(AttachmentIconImage(kind)));
    return icon;
}

// Without a value the caller writes a line instead. A cached picture goes in at its real size; an
// unknown one gets the placeholder and its size until ShowArrived replaces it.
std::optional<CConversationEdit::Picture> CMessageView::PictureOf(const MmsPart& part) {
    if (!ShowsInline(part)) return std::nullopt;
    const QString name = ThumbnailResourceName(part);
    const QString tip = QString::fromUtf8(AttachmentLabel(part));
    QTextDocument* doc = edit_->document();
    const std::optional<QPixmap> known = cache_.Find(name);
    if (known && known->isNull()) return std::nullopt;  // it could not be decoded before
    if (known) {
        doc->addResource(QTextDocument::ImageResource, QUrl(name), *known);
        return CConversationEdit::Picture{name, known->size(), part.partId, tip};
    }
    // Parts with the same resource name share one placeholder image and one load.
    if (!waiting_.contains(name)) {
        doc->addResource(QTextDocument::ImageResource, QUrl(name),
                         QPixmap::fromImage(PicturePlaceholder(kThumbnailPlaceholder)));
        waiting_.insert(name);
        toLoad_.push_back({part.partId, name});
    }
    return CConversationEdit::Picture{name, kThumbnailPlaceholder, part.partId, tip};
}

void CMessageView::OnThumbnail(const Thumbnail& thumbnail) {
    arrived_.push_back(thumbnail);
    if (!showArrived_.isActive()) showArrived_.start();
}

void CMessageView::ShowArrived() {
    std::vector<Thumbnail> arrived;
    // Takes the list over whole, so what arrives from here on waits for the next round.
    arrived.swap(arrived_);
    for (const Thumbnail& t : arrived) {
        // A null image gives a null pixmap; once cached, it tells PictureOf to have a line written
        // straight away next time.
        const QPixmap pixmap = QPixmap::fromImage(t.image);
        // A database that could not be read now may be read later: not kept.
        if (!t.unread) cache_.Insert(t.key, pixmap);
        if (!waiting_.remove(t.key)) continue;  // not on this page
        if (!pixmap.isNull()) {
            edit_->SetPicture(t.key, pixmap);
            continue;
        }
        // Not a picture after all: its line, for each part of the page with those bytes.
        for (const auto& [id, part] : parts_) {
            if (ThumbnailResourceName(part) != t.key) continue;
            // One call replaces each place that shows this name, so the loop ends after it.
            edit_->ReplacePictureByLine(t.key, IconOf(part), PartLineText(part));
            break;
        }
    }
}

void CMessageView::ScrollToTop() {
    edit_->moveCursor(QTextCursor::Start);
    edit_->verticalScrollBar()->setValue(0);
}

void CMessageView::AppendEntry(ViewMode mode, const PageMessage& m, const ShownText& text,
                               bool marked, const PageMms* mms) {
    const MessageTexts& t = m.texts;
    // Comes before the first line, so that the header, text and attachment paragraphs all carry
    // this message's id.
    edit_->BeginEntry(m.rec.MsgID);
    if (mode == ViewMode::Contact) {
        const QColor& header = t.sent ? kSentGreen : kHeaderBlue;
        edit_->AppendLine(DisplayText(t.sender + t.time), header, false);
        // A group message in a conversation: who else took part.
        if (mms && mms->group)
            edit_->AppendLine(QString::fromLatin1(res::kGroupHeader) + DisplayText(mms->members),
                              header, false);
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
        // With "see [big" and "house] now", the brackets being the marks, the first line opens a
        // match without closing it, so the second gets a start mark in front. Going from top to
        // bottom carries a match over three or more lines too.
        const qsizetype start = lines[i - 1].lastIndexOf(QChar(kMarkStart));
        if (start >= 0 && lines[i - 1].indexOf(QChar(kMarkEnd), start) < 0)
            lines[i].prepend(QChar(kMarkStart));
    }
    // The note of a cut text follows its last shown line, before the blank line.
    const qsizetype noted = lines.size() - 2;
    // The last of the lines is the blank one and is left for the end. For a, b and the blank,
    // noted is 1, the line b; an empty text writes nothing here.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        edit_->AppendLine(lines[i], kTextBlack, true,
                          i == noted && text.moreCharacters
                              ? MoreCharactersNote(text.moreCharacters)
                              : QString(),
                          marked);
    }
    // An MMS's attachments after its text, before the blank line that ends the entry: its
    // pictures side by side, then a line for each other part.
    if (mms) {
        std::vector<MmsPart> attachments = AttachmentsOf(mms->parts);
        std::vector<CConversationEdit::Picture> pictures;
        std::vector<const MmsPart*> others;
        for (const MmsPart& part : attachments) {
            parts_.emplace(part.partId, part);
            if (auto picture = PictureOf(part))
                pictures.push_back(std::move(*picture));
            else
                others.push_back(&part);
        }
        if (!pictures.empty()) edit_->AppendPictures(pictures);
        for (const MmsPart* part : others)
            edit_->AppendPartLine(IconOf(*part), PartLineText(*part), part->partId,
                                  QString::fromUtf8(AttachmentLabel(*part)));
        // others points into attachments, so the list is moved away only after the lines are
        // written.
        if (!attachments.empty()) attachments_[m.rec.MsgID] = std::move(attachments);
    }
    edit_->AppendLine(lines.back(), kTextBlack, true, {}, marked);
}

}  // namespace parvox::ui
