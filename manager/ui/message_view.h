// CMessageView: the "Message View" page, the current page's messages as read-only rich text,
// oldest first. An MMS shows its pictures as thumbnails and its other attachments as lines with
// an icon; each is a link that opens it (click, or Tab to it and Return). CConversationEdit is
// its text control with the copy / select-all context menu, which over an MMS with attachments
// also saves them. GUI thread only; the thumbnails are decoded on a loader's threads
// (thumbnail_loader.h) and kept in a cache.
#pragma once

#include "manager/database/page_mms.h"
#include "manager/database/pane.h"
#include "manager/ui/long_text.h"
#include "manager/ui/thumbnail_cache.h"
#include "manager/ui/thumbnail_loader.h"

#include <QColor>
#include <QPixmap>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace parvox::ui {

class CAttachmentActions;
class CMainFrame;

inline const QColor kHeaderBlue(0, 0, 255);
inline const QColor kSentGreen(0, 128, 64);
inline const QColor kTextBlack(0, 0, 0);
inline const QColor kNoteGrey(112, 112, 112);  // the note after a cut text
inline const QColor kMatchYellow(255, 236, 139);  // behind a search's matched words
inline const QColor kPartLinkBlue(0, 70, 170);  // an attachment's line
inline constexpr int kTextIndentTwips = 200;
inline constexpr int kTextPointSize = 10;
// The block property that holds the message id of the entry a line belongs to.
inline constexpr int kEntryIdProperty = QTextFormat::UserProperty + 1;

// Twips (1/1440 inch) in pixels at a resolution in dots per inch.
double TwipsToPixels(int twips, int dpi);

// The message text's lines: it is written as stored, so each of its line breaks (CR LF, LF or
// a lone CR) starts another line.
QStringList TextLines(const QString& text);
// The lines of a message's entry text: its lines, always ending with an empty one, so that one
// blank line parts the entry from the next header whether or not the text ends with a line
// break (texts from the phone do, texts edited in the window do not).
QStringList EntryTextLines(const QString& text);

// What the text control asks of its page about the attachments under a menu.
class AttachmentMenuHost {
public:
    virtual ~AttachmentMenuHost() = default;
    // Whether the message's entry has attachments to save.
    virtual bool HasAttachments(int64_t msgId) const = 0;
    virtual void SaveAttachment(int64_t partId) = 0;
    virtual void SaveAllAttachments(int64_t msgId) = 0;
};

// A read-only text browser: links are followed by the page (PartActivated), never by itself.
class CConversationEdit : public QTextBrowser {
    Q_OBJECT
public:
    CConversationEdit(CMainFrame& frame, AttachmentMenuHost& host, QWidget* parent);

    // The lines appended from now on belong to this message's entry.
    void BeginEntry(int64_t msgId) { entry_ = msgId; }
    // The entry a document position lies in; nothing outside every entry.
    std::optional<int64_t> EntryAt(int position) const;
    // One picture of a message: the document's resource `name` shown at `size`, linked to its
    // part.
    struct Picture {
        QString name;
        QSize size;
        int64_t partId = 0;
        QString tip;
    };
    // A message's pictures side by side on one line of their own (wrapped where the page is
    // too narrow), indented.
    void AppendPictures(const std::vector<Picture>& pictures);
    // An attachment's line, indented: its icon (resource `iconName`) and its text, linked.
    void AppendPartLine(const QString& iconName, const QString& text, int64_t partId,
                        const QString& tip);
    // Shows `pixmap` for every picture of that resource name, at the pixmap's size.
    void SetPicture(const QString& name, const QPixmap& pixmap);
    // Every picture of that resource name becomes its part's line.
    void ReplacePictureByLine(const QString& name, const QString& iconName, const QString& text);
    // The part whose link is at a point of the viewport, or that has the keyboard's focus.
    std::optional<int64_t> PartAt(const QPoint& viewportPos) const;
    std::optional<int64_t> FocusedPart() const;

    // Appends one line in the given colour; indented lines get the 200-twip start indent. A
    // note follows the line in grey italics. With `marked` the parts of the line between
    // U+0001 and U+0002 (a search's matches) are written bold on yellow, without the marks.
    void AppendLine(const QString& line, const QColor& colour, bool indented,
                    const QString& note = {}, bool marked = false);
    // The text between two document positions as it is copied: lines joined by line feeds, a
    // picture as its label ("[image/jpeg IMG_2041.jpg 182 KB]"), a line's icon as nothing.
    QString PlainText(int from, int to) const;
    // The whole text with CR LF line ends, as the entries were written.
    QString TextWithCrlf() const;

    void OnCopy();       // the menu's Copy
    void OnSelectAll();  // the menu's Select All
    // The context menu at a screen position: for the part and the entry at that point, or,
    // fromKeyboard, for the part that has the keyboard's focus and the entry of the cursor.
    void ShowContextMenu(const QPoint& globalPos, bool fromKeyboard = false);

signals:
    void PartActivated(int64_t partId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    // Resources the page has not given are none (never a file).
    QVariant loadResource(int type, const QUrl& name) override;

private:
    // Applies the entry's block format to the line the cursor starts.
    QTextBlockFormat LineBlock(QTextCursor& cursor, bool indented) const;
    // Positions of the images that show resource `name`.
    std::vector<int> PicturePositions(const QString& name) const;

    CMainFrame& frame_;
    AttachmentMenuHost& host_;
    int64_t entry_ = 0;
};

class CMessageView : public QWidget, public AttachmentMenuHost {
    Q_OBJECT
public:
    CMessageView(CMainFrame& frame, QWidget* parent);
    ~CMessageView() override;

    // One message's entry: in folder mode three blue header lines, in contact mode one header
    // line (blue received, green sent) and, for a group, a line naming every member; then the
    // text in black, indented; then an MMS's pictures and attachment lines, indented.
    // The text shows as far as `text` goes, with a note of what is left out.
    // `marked`: the text holds a search's marks (see AppendLine).
    void AppendEntry(ViewMode mode, const PageMessage& message, const ShownText& text,
                     bool marked = false, const PageMms* mms = nullptr);
    void Clear();
    void ScrollToTop();
    // Around the entries of one page: the text is laid out once, at the end, instead of after
    // every line. EndPage hands the pictures not in the cache to the loader.
    void BeginPage();
    void EndPage();
    CConversationEdit* Edit() const { return edit_; }

    // The page's pictures still being decoded.
    int WaitingPictures() const { return static_cast<int>(waiting_.size()); }
    const ThumbnailCache& Thumbnails() const { return cache_; }
    CAttachmentActions& Attachments() { return *actions_; }
    // A part of the page (nullptr when the page shows none of that key).
    const MmsPart* PartOfPage(int64_t partId) const;
    // Opens a part of the page with the desktop's viewer.
    void OpenPart(int64_t partId);

    bool HasAttachments(int64_t msgId) const override;
    void SaveAttachment(int64_t partId) override;
    void SaveAllAttachments(int64_t msgId) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The part's picture, its resource ready (a box until it is decoded, the cached thumbnail
    // when known); nothing when it shows as a line.
    std::optional<CConversationEdit::Picture> PictureOf(const MmsPart& part);
    // The part's icon resource, made when first needed.
    QString IconOf(const MmsPart& part);
    // A decoded picture arrived: kept, and shown when the page holds it (the page's changes
    // are made together, at most once per event loop turn).
    void OnThumbnail(const Thumbnail& thumbnail);
    void ShowArrived();

    CMainFrame& frame_;
    CConversationEdit* edit_;
    std::unique_ptr<CAttachmentActions> actions_;
    ThumbnailCache cache_;
    std::unique_ptr<ThumbnailLoader> loader_;  // made at the first picture not in the cache
    std::unordered_map<int64_t, MmsPart> parts_;                    // the page's, by key
    std::unordered_map<int64_t, std::vector<MmsPart>> attachments_;  // by message id
    std::vector<ThumbnailJob> toLoad_;  // the page's pictures to decode, gathered until EndPage
    QSet<QString> waiting_;             // their names, until they are shown
    std::vector<Thumbnail> arrived_;    // decoded, not shown yet
    QTimer showArrived_;
};

}  // namespace parvox::ui
