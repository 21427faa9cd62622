/*
 * Writes the paged document as a PDF through a chain: the painter draws on the PDF writer, the
 * writer sends its bytes to a small device, and that passes them to the file that will replace the
 * target. The base class calls Prepare to build the chain before the first pass and Finish to
 * complete it after the last page. Finish adds the document's properties at the end of the file
 * and then commits. Each failure returns before the commit.
 */
#include "manager/document/pdf_document.h"

#include "manager/database/export_target.h"
#include "manager/document/paged_document.h"
#include "manager/document/pdf_info.h"
#include "manager/formats/document_texts.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/replace_file.h"

#include <QIODevice>
#include <QPdfWriter>

#include <pwd.h>
#include <unistd.h>

namespace parvox::document {
namespace {

// The writer's bytes into the file that replaces the target; it keeps the file's last bytes,
// where the trailer is, and the first failure (Qt's writer cannot take an exception).
class FileDevice : public QIODevice {
public:
    // Opened at once, because the PDF writer needs a device that is ready for writing. The File
    // belongs to the caller and must outlive this device.
    explicit FileDevice(File& file) : file_(file) { open(QIODevice::WriteOnly); }
    // Bytes arrive strictly in order with no seeking, so Written() is also the file's length so
    // far.
    bool isSequential() const override { return true; }
    const std::string& Tail() const { return tail_; }
    uint64_t Written() const { return written_; }
    const std::optional<std::string>& Failure() const { return failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // After the first failure nothing more is written, and that first message is the one kept
        // for Finish.
        if (failure_) return -1;
        try {
            file_.Write(data, static_cast<size_t>(size));
        } catch (const FileException& e) {
            failure_ = e.what();
            return -1;
        }
        written_ += static_cast<uint64_t>(size);
        tail_.append(data, static_cast<size_t>(size));
        // Trimmed only past 8192 bytes, then down to the last 4096, so small writes don't move the
        // tail each time. It holds at least the last 4096 bytes, or the whole file if that is
        // shorter.
        if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
        return size;
    }

private:
    static constexpr size_t kTailBytes = 4096;
    File& file_;
    std::string tail_;
    uint64_t written_ = 0;
    std::optional<std::string> failure_;
};

class PdfJob : public PagedDocument {
public:
    PdfJob(CSqliteDb& db, std::string path, const DocumentSelection& selection,
           const DocumentMaker& maker, Paper paper)
        : PagedDocument(db, selection, maker), path_(std::move(path)), paper_(paper) {}
    // The writer is destroyed with this class's members, before the base destructor runs, so a
    // painter still active on it must end here.
    ~PdfJob() override { EndPainting(); }

protected:
    std::variant<QPagedPaintDevice*, Outcome> Prepare() override {
        // Checked before the replacing file is opened.
        if (auto refused = RefuseDatabaseTarget(Db(), path_)) return *refused;
        try {
            out_ = std::make_unique<ReplaceFile>(path_);
        } catch (const FileException& e) {
            return Outcome{Utf8ToAnsi(e.what()), true};
        }
        device_ = std::make_unique<FileDevice>(out_->Output());
        writer_ = std::make_unique<QPdfWriter>(device_.get());
        writer_->setPageLayout(PageLayoutFor(paper_));
        // Set before Prepare returns, because the base class reads the page size and resolution
        // for its fonts and measures right afterwards.
        writer_->setResolution(600);
        writer_->setTitle(QString::fromStdString(Title()));
        writer_->setCreator(QString::fromStdString(Maker().program));
        return writer_.get();
    }

    Outcome Finish(int pages, uint64_t messages) override {
        writer_.reset();  // the painter has ended: the file is complete
        try {
            if (device_->Failure()) return {Utf8ToAnsi(*device_->Failure()), true};
            PdfInfo info;
            info.title = Title();
            info.author = Maker().author;
            info.subject = Days() + ", " + MessageCountText(messages);
            info.creator = Maker().program;
            info.producer = Maker().program + " with Qt " + qVersion();
            info.created = Maker().now;
            // Goes straight to the file after the writer's last byte, with Written() as the base
            // for its offsets. Without a usable trailer, the file is committed with the properties
            // the writer gave it.
            if (auto update = PdfInfoUpdate(device_->Tail(), device_->Written(), info))
                out_->Output().Write(*update);
            out_->Output().Flush();
            out_->Commit();
        } catch (const FileException& e) {
            return {Utf8ToAnsi(e.what()), true};
        }
        return {"Saved " + MessageCountText(messages) + " on " + std::to_string(pages) +
                    (pages == 1 ? " page" : " pages") + " as a PDF.",
                false};
    }

private:
    std::string path_;
    Paper paper_;
    // The order matters: members are destroyed from the last up, so the writer goes before the
    // device it writes to, and that before the file behind it.
    std::unique_ptr<ReplaceFile> out_;
    std::unique_ptr<FileDevice> device_;
    std::unique_ptr<QPdfWriter> writer_;
};

}  // namespace

bool IsPdfName(const std::string& path) { return HasExtension(path, ".pdf", LetterCase::Ignored); }

std::string AccountAuthor() {
    // The entry lies in storage that a later call may overwrite, so its strings are copied here.
    const passwd* pw = getpwuid(getuid());
    if (!pw) return {};
    std::string full = pw->pw_gecos ? pw->pw_gecos : "";
    // The full name is the part before the first comma: "Full Name,Room 4" gives "Full Name". With
    // no comma the whole field is kept.
    full = full.substr(0, full.find(','));
    if (!full.empty()) return full;
    return pw->pw_name ? pw->pw_name : "";
}

std::unique_ptr<DocumentJob> MakePdfDocumentJob(CSqliteDb& db, const std::string& path,
                                                const DocumentSelection& selection,
                                                const DocumentMaker& maker, Paper paper) {
    return std::make_unique<PdfJob>(db, path, selection, maker, paper);
}

}  // namespace parvox::document
