// A selection's messages (document_reader.h) laid out on the pages of a paged device (a PDF
// writer, a printer, the print preview) and painted: the title block (who, the days, how many
// messages, when and by which program it was made), then the messages oldest first, each with
// its direction in words and its time, the people where it is no conversation, its text with
// its line breaks, right-to-left paragraphs in their direction, MMS pictures scaled to the
// page; a day heading where the day changes; the title and the days at the top of every page
// and "Page N of M" at its foot. In a conversation received messages stand left and sent
// ones right, on a grey ground with a thick left edge: the two read apart in black and white.
//
// Made in two passes of steps (document_job.h): the first lays out every message to count the
// pages, the second lays them out again and paints them, so the count is right on every page.
// Nothing of a message is kept once it is painted: a document of any length holds one step's
// messages. Qt GUI (fonts, QTextLayout, QPainter), no widgets. One thread runs a job, and the
// connection and the device are that thread's meanwhile.
#pragma once

#include "manager/database/read_scope.h"
#include "manager/database/sqlite_db.h"
#include "manager/formats/document_job.h"
#include "manager/formats/document_reader.h"

#include <QFont>
#include <QPainter>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QPagedPaintDevice;

namespace parvox::document {

class PageFlow;
struct Piece;

// The paragraphs longer than this (UTF-16 units) are laid out in pieces of about this size, so
// that a message of megabytes never sits in one text layout.
inline constexpr int kLayoutChunk = 2000;
// A message whose text is longer than this (bytes) is laid out and placed a piece at a time.
inline constexpr size_t kTallTextBytes = 30000;

class PagedDocument : public DocumentJob {
public:
    PagedDocument(CSqliteDb& db, DocumentSelection selection, DocumentMaker maker);
    ~PagedDocument() override;

    std::optional<Outcome> Step() final;
    double Fraction() const final;

    // The pages counted by the first pass (0 before).
    int Pages() const { return pages_; }

protected:
    // Called once the messages are found, before the first pass: the device to lay out and
    // paint on, or the failure. The title is known then.
    virtual std::variant<QPagedPaintDevice*, Outcome> Prepare() = 0;
    // Called after the last page is painted and the painter has ended.
    virtual Outcome Finish(int pages, uint64_t messages) = 0;

    // The document's title and days (UTF-8), for the device's properties.
    const std::string& Title() const { return title_; }
    const std::string& Days() const { return days_; }
    const DocumentMaker& Maker() const { return maker_; }
    CSqliteDb& Db() { return db_; }
    // Ends painting part-way (a stopped job): a derived job whose device goes first calls it
    // in its destructor.
    void EndPainting();

private:
    enum class Phase { Open, Count, Paint, Done };
    std::optional<Outcome> Open();
    std::optional<Outcome> RunPass();
    void SetUpFonts();
    void StartPass();
    void PlaceTitle();
    void PlaceMessage(const DocumentMessage& message);
    void PlaceTall(const DocumentMessage& message, std::string_view body, std::vector<Piece> lead);
    std::vector<Piece> PartPieces(const MmsPart& part, double inner);
    void PaintPiece(const Piece& piece, int page, double y, bool first, bool last);
    void PaintBox(double y, double height, bool first, bool last);
    void ToPage(int page);
    void PaintPageFrame(int page);
    double Pt(double points) const;

    CSqliteDb& db_;
    DocumentSelection selection_;
    DocumentMaker maker_;
    DocumentReader reader_;
    std::optional<ReadScope> scope_;
    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
    std::unique_ptr<PageFlow> flow_;
    Phase phase_ = Phase::Open;
    int pages_ = 0;
    int paintedPage_ = 0;
    std::string title_, days_;
    std::string day_;
    bool firstMessage_ = true;
    struct Fonts {
        QFont text, heading, title, info, day, label, frame;
    } fonts_;
    double width_ = 0, height_ = 0;  // the paintable area, device units
    struct Box {
        double x = 0, width = 0, pad = 0;
        bool sent = false;
    } box_;  // the message being placed
};

}  // namespace parvox::document
