/*
 * Runs a paged document job against a QPrinter that the caller owns. Prepare names the print job
 * and hands the printer to the base class as the device to paint on; Finish turns the page and
 * message counts into the text shown to the user. The printer is held by reference, so it has to
 * outlive the job.
 */
#include "manager/document/print_document.h"

#include "manager/document/paged_document.h"
#include "manager/formats/document_texts.h"

#include <QPrinter>

namespace parvox::document {
namespace {

class PrintJob : public PagedDocument {
public:
    PrintJob(CSqliteDb& db, QPrinter& printer, const DocumentSelection& selection,
             const DocumentMaker& maker)
        : PagedDocument(db, selection, maker), printer_(printer) {}
    // The abort comes before EndPainting because a QPrinter is Active only while something paints
    // on it. Once painting has ended there is no running print left to cancel.
    ~PrintJob() override {
        if (!finished_ && printer_.printerState() == QPrinter::Active) printer_.abort();
        EndPainting();
    }

protected:
    std::variant<QPagedPaintDevice*, Outcome> Prepare() override {
        printer_.setDocName(QString::fromStdString(Title()));
        printer_.setCreator(QString::fromStdString(Maker().program));
        return &printer_;
    }
    Outcome Finish(int pages, uint64_t messages) override {
        finished_ = true;
        if (printer_.printerState() == QPrinter::Error)
            return {"The printer refused the document.", true};
        return {"Printed " + MessageCountText(messages) + " on " + std::to_string(pages) +
                    (pages == 1 ? " page." : " pages."),
                false};
    }

private:
    QPrinter& printer_;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<DocumentJob> MakePrintJob(CSqliteDb& db, QPrinter& printer,
                                          const DocumentSelection& selection,
                                          const DocumentMaker& maker) {
    return std::make_unique<PrintJob>(db, printer, selection, maker);
}

}  // namespace parvox::document
