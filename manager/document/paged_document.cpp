/*
 * Lays a selection of messages out on pages in two passes over the same reader, one batch for each
 * call of Step. The counting and painting passes run the same placement code: a message becomes a
 * list of pieces, the page flow gives each a page and a height on it, and PaintPiece draws it or,
 * while counting, returns at once. The page total is right only if both passes place alike, so
 * StartPass resets what placement depends on. PlaceMessage fills box_ first, and the part,
 * tall-text and painting methods read it. The device, fonts and page size must be set before the
 * first pass.
 */
#include "manager/document/paged_document.h"

#include "manager/database/export.h"
#include "manager/document/page_flow.h"
#include "manager/formats/document_texts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace parvox::document {

// One thing placed on a page: lines of a text layout, a picture, or the title's rule.
struct Piece {
    // Day is a line of text like Line, but it also gets a rule drawn on either side.
    enum class Kind { Line, Picture, Rule, Day } kind = Kind::Line;
    // The full room the piece takes, with pad and any space added below its content, so that the
    // flow needs no other number.
    double height = 0;
    double pad = 0;  // room above the content (the top of a message's box)
    // Chooses both the left edge of the content and whether a slice of the message's box is
    // painted behind it.
    bool inBox = false;
    // Shared by the pieces of all its lines, so the layout lives until the last of them is gone.
    std::shared_ptr<QTextLayout> layout;
    int line = 0;
    // Only the id is held: a picture's bytes are read again when it is painted.
    int64_t partId = 0;
    QSizeF size;  // a picture's, device units
};

namespace {

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Cuts a paragraph where a layout of it stays small: at a space in the chunk's last quarter,
// else at a character's boundary.
std::vector<QString> Chunks(const QString& paragraph) {
    // The chunks joined give the paragraph back unchanged. An empty paragraph gives one empty
    // chunk, which becomes a blank line. With 4500 units and no spaces, plain letters are cut at
    // 2000 and 4000.
    std::vector<QString> chunks;
    qsizetype at = 0;
    while (paragraph.size() - at > kLayoutChunk) {
        qsizetype cut = paragraph.lastIndexOf(u' ', at + kLayoutChunk);
        // A space counts only if it is more than 1500 units into the chunk: one at 1900 ends a
        // chunk of 1901 units, while one at 1200 is passed over so that chunks don't get short.
        if (cut <= at + kLayoutChunk * 3 / 4) {
            QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, paragraph);
            chars.setPosition(at + kLayoutChunk);
            // Keeps a letter with its combining marks, and both halves of a surrogate pair, in the
            // same chunk.
            cut = chars.isAtBoundary() ? chars.position() : chars.toPreviousBoundary();
            // A cluster longer than the chunk has no boundary after its start. The hard cut makes
            // the loop move on all the same.
            if (cut <= at) cut = at + kLayoutChunk;
        } else {
            ++cut;  // the space stays at the end of its line
        }
        chunks.push_back(paragraph.mid(at, cut - at));
        at = cut;
    }
    chunks.push_back(paragraph.mid(at));
    return chunks;
}

// Lays out a text in lines of `width`; its direction follows its first strong letter.
std::shared_ptr<QTextLayout> LayOut(const QString& text, const QFont& font, QPaintDevice* device,
                                    double width, Qt::Alignment align = Qt::AlignLeft,
                                    const QList<QTextLayout::FormatRange>& formats = {}) {
    auto layout = std::make_shared<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool rtl = text.isRightToLeft();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Left means the leading side unless it is absolute: right for right-to-left text (a text
    // layout takes alignments as they stand).
    if (rtl && (align & Qt::AlignLeft) && !(align & Qt::AlignAbsolute))
        align = (align & ~Qt::AlignLeft) | Qt::AlignRight;
    option.setAlignment(align);
    layout->setTextOption(option);
    if (!formats.isEmpty()) layout->setFormats(formats);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    // An empty text still gives one valid line, so blank lines take up height, and callers may use
    // front() and back() on the pieces they get from a layout.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

void AddLines(std::vector<Piece>& pieces, const std::shared_ptr<QTextLayout>& layout, bool inBox,
              Piece::Kind kind = Piece::Kind::Line) {
    // Each line becomes a piece of its own, so a page break can fall between any two lines of one
    // layout.
    for (int i = 0; i < layout->lineCount(); ++i) {
        Piece p;
        p.kind = kind;
        p.height = layout->lineAt(i).height();
        p.inBox = inBox;
        p.layout = layout;
        p.line = i;
        pieces.push_back(std::move(p));
    }
}

// A part's bytes, read whole (pictures of an MMS are bounded by the import's limits).
std::optional<QByteArray> PartBytes(CSqliteDb& db, int64_t partId) {
    QByteArray bytes;
    if (!ReadMmsPart(db, partId, [&](std::string_view chunk) {
            bytes.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
            return true;
        }))
        return std::nullopt;
    return bytes;
}

}  // namespace

PagedDocument::PagedDocument(CSqliteDb& db, DocumentSelection selection, DocumentMaker maker)
    : db_(db), selection_(std::move(selection)), maker_(std::move(maker)), reader_(db) {}

PagedDocument::~PagedDocument() { EndPainting(); }

void PagedDocument::EndPainting() {
    // Does nothing when the painter isn't active, so a derived destructor and this class's own can
    // both call it.
    if (painter_.isActive()) painter_.end();
}

double PagedDocument::Pt(double points) const {
    // Follows the device's resolution: at 600 dots to the inch, 72 points are 600 units and 9
    // points are 75.
    return points * device_->logicalDpiY() / 72.0;
}

double PagedDocument::Fraction() const {
    // At least 1, so an empty selection doesn't divide by zero. With 200 messages, 50 done is
    // 0.125 while counting and 0.625 while painting.
    const double n = static_cast<double>(std::max<uint64_t>(reader_.Count(), 1));
    const double done = static_cast<double>(reader_.Done());
    switch (phase_) {
        case Phase::Open: return 0.0;
        case Phase::Count: return 0.5 * done / n;
        case Phase::Paint: return 0.5 + 0.5 * done / n;
        case Phase::Done: return 1.0;
    }
    return 0.0;
}

std::optional<Outcome> PagedDocument::Step() {
    switch (phase_) {
        case Phase::Open: return Open();
        case Phase::Count:
        case Phase::Paint: return RunPass();
        case Phase::Done: break;
    }
    return Outcome{"The document is already made.", true};
}

std::optional<Outcome> PagedDocument::Open() {
    // Taken before the reader opens and held until the last page is painted, so one scope spans
    // both passes.
    scope_.emplace(db_);
    if (!reader_.Open(selection_)) {
        phase_ = Phase::Done;
        return Outcome{db_.lastError, true};
    }
    // The title and days come before Prepare, because a derived job reads them there for the
    // device's properties.
    title_ = DocumentTitle(selection_, reader_.ContactNames());
    days_ = DayRangeText(selection_, reader_.FirstDay(), reader_.LastDay());
    auto device = Prepare();
    if (auto* failure = std::get_if<Outcome>(&device)) {
        phase_ = Phase::Done;
        return *failure;
    }
    device_ = std::get<QPagedPaintDevice*>(device);
    // Needs device_, whose resolution the fonts and every Pt() measure depend on. StartPass in
    // turn needs the fonts and the page size.
    SetUpFonts();
    phase_ = Phase::Count;
    StartPass();
    return std::nullopt;
}

void PagedDocument::SetUpFonts() {
    width_ = device_->width();
    height_ = device_->height();
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setStyleHint(QFont::SansSerif);
    // No ligatures where the script needs none: "fi" stays two letters when the text is
    // copied or searched (Arabic and the other scripts that need shaping keep it).
    base.setStyleStrategy(QFont::PreferNoShaping);
    auto sized = [&](double points, bool bold = false, bool italic = false) {
        // Tied to the device, so that point sizes and line heights are worked out at its
        // resolution and not the screen's.
        QFont f(base, device_);
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    };
    fonts_.text = sized(10);
    fonts_.heading = sized(8);
    fonts_.title = sized(15, true);
    fonts_.info = sized(9.5);
    fonts_.day = sized(9, true);
    fonts_.label = sized(8.5, false, true);
    fonts_.frame = sized(7.5);
}

void PagedDocument::StartPass() {
    // Both passes must begin from the same state: a day left over from the counting pass could
    // drop the first day heading and shift the pages after it.
    reader_.Rewind();
    day_.clear();
    firstMessage_ = true;
    // Leaves room for the page frame: its upper rule is drawn 17 points down and its lower one 14
    // points from the bottom, so the text keeps 9 and 10 points clear of them.
    flow_ = std::make_unique<PageFlow>(Pt(26), height_ - Pt(24));
    if (phase_ == Phase::Paint) {
        painter_.begin(device_);
        painter_.setRenderHint(QPainter::Antialiasing);
        // The device begins with its first page in place, so only the frame is drawn here. ToPage
        // asks for the later pages.
        paintedPage_ = 1;
        PaintPageFrame(1);
    }
    PlaceTitle();
}

std::optional<Outcome> PagedDocument::RunPass() {
    std::vector<DocumentMessage> batch;
    if (!reader_.Next(batch, kDocumentStepMessages)) {
        phase_ = Phase::Done;
        return Outcome{ExportFailure(db_.lastError), true};
    }
    for (const DocumentMessage& m : batch) PlaceMessage(m);
    // Nothing returned means there is more to do, and the next Step goes on with the next batch.
    if (!reader_.AtEnd()) return std::nullopt;
    if (phase_ == Phase::Count) {
        // Must be set before StartPass, which paints the first page's footer with this total.
        pages_ = flow_->Page();
        phase_ = Phase::Paint;
        StartPass();
        return std::nullopt;
    }
    // The painter has to end before Finish, where a derived job may destroy the device.
    painter_.end();
    scope_.reset();
    phase_ = Phase::Done;
    return Finish(pages_, reader_.Count());
}

void PagedDocument::PlaceTitle() {
    std::vector<Piece> pieces;
    AddLines(pieces, LayOut(Q(title_), fonts_.title, device_, width_), false);
    const std::string info = days_ + "\n" + MessageCountText(reader_.Count()) + "\n" +
                             MadeByText(maker_.now, maker_.program);
    // A text layout doesn't break at a newline by itself, so each line of the block gets its own
    // layout.
    for (const QString& line : Q(info).split(u'\n'))
        AddLines(pieces, LayOut(line, fonts_.info, device_, width_), false);
    Piece rule;
    rule.kind = Piece::Kind::Rule;
    rule.height = Pt(14);
    pieces.push_back(rule);
    const auto places = flow_->PlaceBlock(
        [&] {
            std::vector<double> h;
            for (const Piece& p : pieces) h.push_back(p.height);
            return h;
        }(),
        pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i)
        PaintPiece(pieces[i], places[i].page, places[i].y, false, false);
}

void PagedDocument::PlaceMessage(const DocumentMessage& m) {
    const bool conversation = selection_.kind == DocumentKind::Conversation;
    // On a width of 500 points a conversation's box is 400 wide, at 0 for a received message and
    // at 100 for a sent one. Other selections use the full width.
    box_.width = conversation ? width_ * 0.8 : width_;
    box_.x = conversation && m.sent ? width_ - box_.width : 0;
    box_.pad = Pt(5);
    box_.sent = m.sent;
    const double pad = box_.pad;
    // The width left for content: a box of 400 points gives 390 for a received message and 387 for
    // a sent one, whose left edge is 3 points thick. PaintPiece shifts content right by the same
    // padding and edge, so the two must change together.
    const double inner = box_.width - 2 * pad - (m.sent ? Pt(3) : 0);
    const MessageHeading h = HeadingOf(m, selection_.kind);
    std::vector<Piece> pieces;
    const std::string day = DayOf(h.time);
    if (firstMessage_ || day != day_) {
        auto layout = LayOut(Q(DayHeading(day)), fonts_.day, device_, width_, Qt::AlignHCenter);
        AddLines(pieces, layout, false, Piece::Kind::Day);
        // Room above the day's first line and below its last. When the heading is a single line,
        // front and back are the same piece, and it grows by 12 points.
        pieces.front().pad = Pt(6);
        pieces.front().height += Pt(6);
        pieces.back().height += Pt(6);
        day_ = day;
        firstMessage_ = false;
    }
    // The heading: the direction in bold, the time, the people.
    const QString direction = Q(h.direction);
    QString heading = direction + QStringLiteral("   ") + Q(h.time);
    if (!h.people.empty()) heading += QStringLiteral("   ") + Q(h.people);
    QTextLayout::FormatRange bold;
    bold.start = 0;
    // Format ranges count UTF-16 units, so the length is taken from the QString and not from the
    // UTF-8 text.
    bold.length = static_cast<int>(direction.size());
    bold.format.setFontWeight(QFont::Bold);
    const size_t headingStart = pieces.size();
    AddLines(pieces,
             LayOut(heading, fonts_.heading, device_, inner, Qt::AlignLeft | Qt::AlignAbsolute,
                    {bold}),
             true);
    // A day heading may come first in the list, so the box's top padding goes to the first heading
    // line by its index.
    pieces[headingStart].pad = pad;
    pieces[headingStart].height += pad;
    pieces.back().height += Pt(2);
    const size_t keep = pieces.size() + 1;  // the heading stays with the text's first line

    const std::string text = DocumentText(m.rec.Subject);
    std::string_view body = text;
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);  // a phone backup's end
    // PlaceBlock needs the heights of all pieces at once, which means holding every layout of the
    // message. A very long text is placed piece by piece instead.
    if (body.size() > kTallTextBytes) {
        PlaceTall(m, body, std::move(pieces));
        return;
    }
    if (!body.empty())
        for (const QString& paragraph : Q(std::string(body)).split(u'\n'))
            for (const QString& chunk : Chunks(paragraph))
                AddLines(pieces, LayOut(chunk, fonts_.text, device_, inner), true);
    for (const MmsPart& part : m.parts)
        for (Piece& p : PartPieces(part, inner)) pieces.push_back(std::move(p));
    // Bottom padding for whichever piece came last: a picture, a label, a text line, or the
    // heading when the message has neither text nor parts.
    pieces.back().height += pad;
    std::vector<double> heights;
    for (const Piece& p : pieces) heights.push_back(p.height);
    // keep counts one line past the heading, which a message with neither text nor parts doesn't
    // have, hence the minimum.
    const auto places = flow_->PlaceBlock(heights, std::min(keep, pieces.size()), Pt(5));
    // The top edge of the box belongs to the first piece inside it, after any lines of the day
    // heading.
    size_t firstBox = 0;
    while (firstBox < pieces.size() && !pieces[firstBox].inBox) ++firstBox;
    for (size_t i = 0; i < pieces.size(); ++i)
        PaintPiece(pieces[i], places[i].page, places[i].y, i == firstBox, i + 1 == pieces.size());
}

std::vector<Piece> PagedDocument::PartPieces(const MmsPart& part, double inner) {
    const std::string type = BareContentType(part.contentType);
    QSize natural;
    if (!part.unreadable && part.size > 0 && type.rfind("image/", 0) == 0 &&
        type != "image/svg+xml") {
        if (std::optional<QByteArray> bytes = PartBytes(db_, part.partId)) {
            QBuffer buffer(&*bytes);
            // Asks only for the size, without decoding the picture. If the format can't tell it,
            // the size stays invalid and the part is shown as a label, in both passes alike.
            natural = QImageReader(&buffer).size();
        }
    }
    std::vector<Piece> pieces;
    if (!natural.isValid() || natural.isEmpty()) {
        AddLines(pieces, LayOut(Q(AttachmentLabel(part)), fonts_.label, device_, inner), true);
        return pieces;
    }
    // At 96 pixels to the inch, no wider than the box, no taller than half a page.
    QSizeF size(Pt(natural.width() * 0.75), Pt(natural.height() * 0.75));
    const QSizeF most(inner, flow_->Height() * 0.5);
    if (size.width() > most.width() || size.height() > most.height())
        size.scale(most, Qt::KeepAspectRatio);
    Piece p;
    p.kind = Piece::Kind::Picture;
    p.inBox = true;
    p.partId = part.partId;
    p.size = size;
    p.pad = Pt(3);
    p.height = size.height() + p.pad;
    pieces.push_back(std::move(p));
    return pieces;
}

void PagedDocument::PlaceTall(const DocumentMessage& m, std::string_view body,
                              std::vector<Piece> lead) {
    // Reads box_ as PlaceMessage has just set it, and must give the same inner width as there.
    const double inner = box_.width - 2 * box_.pad - (m.sent ? Pt(3) : 0);
    double leadHeight = 0;
    for (const Piece& p : lead) leadHeight += p.height;
    // The flow gets the height of the day and message headings up front, since the pieces then
    // follow one by one.
    flow_->BeginTallBlock(leadHeight, Pt(5));
    bool first = true;
    for (const Piece& p : lead) {
        const Placement at = flow_->PlaceOne(p.height);
        PaintPiece(p, at.page, at.y, p.inBox && first, false);
        // Day lines lie outside the box and leave the flag set, so the first heading line is the
        // one that gets the top edge.
        first = first && !p.inBox;
    }
    // A piece at a time, a chunk's layout at a time: only one chunk is ever laid out.
    auto place = [&](std::vector<Piece>& pieces, bool lastGroup) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool last = lastGroup && i + 1 == pieces.size();
            // The bottom padding has to be added before the piece is placed, because the flow sees
            // each height only once.
            if (last) pieces[i].height += box_.pad;
            const Placement at = flow_->PlaceOne(pieces[i].height);
            PaintPiece(pieces[i], at.page, at.y, false, last);
        }
    };
    size_t at = 0;
    // The <= lets a final empty paragraph through: "a\n" gives "a" and a blank line, as the split
    // in PlaceMessage does. After the last paragraph, at is one past the size and the loop ends.
    while (at <= body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string_view::npos) end = body.size();
        const std::vector<QString> chunks = Chunks(Q(std::string(body.substr(at, end - at))));
        for (size_t c = 0; c < chunks.size(); ++c) {
            std::vector<Piece> lines;
            AddLines(lines, LayOut(chunks[c], fonts_.text, device_, inner), true);
            // Only the last chunk of the last paragraph closes the box, and only when no parts
            // follow. Otherwise the last piece of the last part does.
            place(lines, end == body.size() && c + 1 == chunks.size() && m.parts.empty());
        }
        at = end + 1;
    }
    for (size_t i = 0; i < m.parts.size(); ++i) {
        std::vector<Piece> pieces = PartPieces(m.parts[i], inner);
        place(pieces, i + 1 == m.parts.size());
    }
}

void PagedDocument::ToPage(int page) {
    // A loop, so that each page gets its frame even if the next piece lies more than one page
    // ahead. Pages only go forward.
    while (paintedPage_ < page) {
        device_->newPage();
        ++paintedPage_;
        PaintPageFrame(paintedPage_);
    }
}

void PagedDocument::PaintPageFrame(int page) {
    // The frame may be drawn in the middle of a message, so the pen and font are put back
    // afterwards.
    painter_.save();
    painter_.setPen(QPen(Qt::black, Pt(0.5)));
    const double top = Pt(14);
    painter_.setFont(fonts_.frame);
    const QFontMetricsF metrics(fonts_.frame, device_);
    const QString days = Q(days_);
    const double daysWidth = metrics.horizontalAdvance(days);
    // The days are always shown whole. The title gives way to them and is cut with an ellipsis 12
    // points before they start.
    const QString title = metrics.elidedText(Q(title_), Qt::ElideRight, width_ - daysWidth - Pt(12));
    painter_.drawText(QRectF(0, 0, width_ - daysWidth - Pt(12), top), Qt::AlignLeft | Qt::AlignBottom, title);
    painter_.drawText(QRectF(width_ - daysWidth - Pt(1), 0, daysWidth + Pt(1), top), Qt::AlignRight | Qt::AlignBottom, days);
    painter_.drawLine(QPointF(0, top + Pt(3)), QPointF(width_, top + Pt(3)));
    const double foot = height_ - Pt(14);
    painter_.drawLine(QPointF(0, foot), QPointF(width_, foot));
    painter_.drawText(QRectF(0, foot + Pt(2), width_, Pt(12)), Qt::AlignHCenter | Qt::AlignTop,
                      Q(PageFooter(page, pages_)));
    painter_.restore();
}

// Paints one piece's slice of the box. Slices that follow each other join into one frame, and a
// box broken across pages stays open at the break, as only its first and last slices get a
// horizontal edge.
void PagedDocument::PaintBox(double y, double height, bool first, bool last) {
    const double left = box_.x, right = box_.x + box_.width;
    if (box_.sent) painter_.fillRect(QRectF(left, y, box_.width, height), QColor(230, 230, 230));
    painter_.setPen(QPen(QColor(70, 70, 70), Pt(0.6)));
    painter_.drawLine(QPointF(right, y), QPointF(right, y + height));
    if (first) painter_.drawLine(QPointF(left, y), QPointF(right, y));
    if (last) painter_.drawLine(QPointF(left, y + height), QPointF(right, y + height));
    if (box_.sent)
        painter_.fillRect(QRectF(left, y, Pt(3), height), Qt::black);
    else
        painter_.drawLine(QPointF(left, y), QPointF(left, y + height));
}

void PagedDocument::PaintPiece(const Piece& p, int page, double y, bool first, bool last) {
    // The counting pass stops here, having placed the piece without touching the painter or the
    // device's pages.
    if (phase_ != Phase::Paint) return;
    ToPage(page);
    const double x = p.inBox ? box_.x + box_.pad + (box_.sent ? Pt(3) : 0) : 0;
    // The box goes first, as its grey ground would cover the content.
    if (p.inBox) PaintBox(y, p.height, first, last);
    painter_.setPen(Qt::black);
    switch (p.kind) {
        case Piece::Kind::Line:
        case Piece::Kind::Day: {
            const QTextLine line = p.layout->lineAt(p.line);
            line.draw(&painter_, QPointF(x, y + p.pad - line.y()));
            if (p.kind == Piece::Kind::Day) {
                // Rules either side of the day's name.
                const double mid = y + p.pad + line.height() / 2;
                // The line is as wide as the page and its text is centred. With a width of 500 and
                // a text of 100, the name runs from 200 to 300 and the rules from 0 to 192 and
                // from 308 to 500, in points.
                const double textLeft = line.x() + (line.width() - line.naturalTextWidth()) / 2;
                const double gap = Pt(8);
                painter_.setPen(QPen(QColor(70, 70, 70), Pt(0.5)));
                painter_.drawLine(QPointF(0, mid), QPointF(std::max(0.0, textLeft - gap), mid));
                painter_.drawLine(QPointF(std::min(width_, textLeft + line.naturalTextWidth() + gap), mid),
                                  QPointF(width_, mid));
            }
            break;
        }
        case Piece::Kind::Picture: {
            const std::optional<QByteArray> bytes = PartBytes(db_, p.partId);
            // The room was set aside when the piece was placed, so a picture that can't be read
            // leaves a blank space and moves nothing else.
            if (!bytes) break;
            // QBuffer takes a pointer to an array it may change, and bytes is const.
            QByteArray data = *bytes;
            QBuffer buffer(&data);
            QImageReader reader(&buffer);
            // Decoded no finer than 200 dots to the inch at its size on the page.
            const double dots = 200.0 / device_->logicalDpiX();
            // At 600 units to the inch, a picture 2400 units wide is 4 inches and is decoded at
            // 800 pixels. A natural width of 800 or less is left as it is.
            QSize want(static_cast<int>(p.size.width() * dots), static_cast<int>(p.size.height() * dots));
            const QSize natural = reader.size();
            if (natural.isValid() && want.width() < natural.width() && want.height() > 0)
                reader.setScaledSize(want);
            const QImage image = reader.read();
            if (!image.isNull())
                painter_.drawImage(QRectF(QPointF(x, y + p.pad), p.size), image);
            break;
        }
        case Piece::Kind::Rule:
            painter_.setPen(QPen(Qt::black, Pt(1)));
            painter_.drawLine(QPointF(0, y + p.height / 2), QPointF(width_, y + p.height / 2));
            break;
    }
}

}  // namespace parvox::document
