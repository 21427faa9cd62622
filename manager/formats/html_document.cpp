/*
 * Writes the selected messages as one HTML page with its style and pictures inside, so that it
 * needs no other file. The caller repeats Step until it returns an Outcome: the first call opens
 * the reader and writes the head, later calls write a batch of messages each, and the call that
 * reaches the end adds the footer and commits the file. A single read scope spans all of these
 * calls. Texts taken from messages go through HtmlEscape on their way to the page, and pictures
 * are streamed as base64.
 */
#include "manager/formats/html_document.h"

#include "manager/database/export.h"
#include "manager/database/export_target.h"
#include "manager/database/read_scope.h"
#include "manager/formats/base64.h"
#include "manager/formats/document_texts.h"
#include "platform/codepage.h"
#include "platform/file_name.h"
#include "platform/replace_file.h"

#include <array>
#include <optional>

namespace parvox {
namespace {

// Black on white, readable without colour: a sent message stands to the right with a grey
// ground and a thick left edge, a received one to the left with a thin edge; each says which
// it is in words.
constexpr const char* kStyle = R"(
body{font-family:"DejaVu Sans",Verdana,Arial,sans-serif;color:#000;background:#fff;margin:0 auto;max-width:46em;padding:1em;line-height:1.4}
header{border-bottom:2px solid #000;margin-bottom:1em;padding-bottom:.5em}
h1{font-size:1.35em;margin:0 0 .3em}
header p{margin:.1em 0}
h2{font-size:.95em;font-weight:bold;text-align:center;margin:1.6em 0 .6em;border-bottom:1px solid #888;padding-bottom:.2em}
article{margin:.6em 0;padding:.45em .7em;border:1px solid #555;border-radius:.4em;break-inside:avoid}
.conversation .received{margin-right:18%}
.conversation .sent{margin-left:18%}
.sent{background:#e6e6e6;border-left:5px solid #000}
.meta{margin:0 0 .3em;font-size:.85em}
.text{margin:0;white-space:pre-wrap;overflow-wrap:anywhere}
.attachment{margin:.3em 0 0;font-size:.85em;font-style:italic}
img{display:block;max-width:100%;height:auto;margin:.4em 0 0}
a{color:#00e}
footer{margin-top:2em;border-top:1px solid #888;font-size:.8em;padding-top:.3em}
@media print{body{max-width:none;padding:0}a{color:#000}.sent{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
@page{margin:15mm}
)";

// The picture types every browser shows. Others (and vector pictures, which can carry
// scripts) are named, not shown.
constexpr std::array<const char*, 5> kShownPictures = {"image/jpeg", "image/png", "image/gif",
                                                       "image/webp", "image/bmp"};

// Returns the constant from the list, not the message's own text, so WritePart can put it into the
// page unescaped. Null means the part is named only.
const char* ShownPictureType(const MmsPart& part) {
    const std::string type = BareContentType(part.contentType);
    for (const char* t : kShownPictures)
        if (type == t) return t;
    return nullptr;
}

// Holds the state between steps. After Step has returned an Outcome it must not be called again,
// since Finish has by then released out_.
class HtmlJob : public DocumentJob {
public:
    HtmlJob(CSqliteDb& db, std::string path, DocumentSelection selection, DocumentMaker maker)
        : db_(db), path_(std::move(path)), selection_(std::move(selection)),
          maker_(std::move(maker)), reader_(db) {}

    // An empty result means there is more to do. Outcomes for a refusal or failure carry true
    // here, the one for a saved page false.
    std::optional<Outcome> Step() override {
        try {
            if (!started_) return Start();
            std::vector<DocumentMessage> batch;
            if (!reader_.Next(batch, kDocumentStepMessages))
                return Outcome{ExportFailure(db_.lastError), true};
            for (const DocumentMessage& m : batch)
                if (auto failure = WriteMessage(m)) return failure;
            // Tested after the batch is written, so the last messages and the footer belong to the
            // same step.
            if (reader_.AtEnd()) return Finish();
            return std::nullopt;
        } catch (const FileException& e) {
            // A file error anywhere below Step ends up here, which is why the writing methods do
            // not check each Write. The text is converted from UTF-8 to the code page.
            return Outcome{Utf8ToAnsi(e.what()), true};
        }
    }
    double Fraction() const override {
        // An empty selection has a count of 0, so the division is avoided; 50 messages done out of
        // 200 give 0.25.
        return reader_.Count() ? static_cast<double>(reader_.Done()) /
                                     static_cast<double>(reader_.Count())
                               : 0.0;
    }

private:
    std::optional<Outcome> Start() {
        started_ = true;
        // Comes first, so that a path refused because of the database never reaches ReplaceFile.
        if (auto refused = RefuseDatabaseTarget(db_, path_)) return refused;
        // Must be in place before Open and last until the final Next, so that the keys found and
        // the messages read later come from the same state of the database.
        scope_.emplace(db_);
        if (!reader_.Open(selection_)) return Outcome{db_.lastError, true};
        // Made only after Open has succeeded; a selection that cannot be read never gets as far as
        // the output file.
        out_ = std::make_unique<ReplaceFile>(path_);
        WriteHead();
        // Without messages the page is completed at once, with its head and a count of 0.
        if (reader_.AtEnd()) return Finish();
        return std::nullopt;
    }

    // Usable only between the creation of out_ in Start and its release in Finish.
    void Write(const std::string& text) { out_->Output().Write(text); }

    // Needs an opened reader, as the names, days and count come from it. The class names written
    // here and in the message methods must agree with kStyle; the body class "conversation" is
    // what sets sent and received messages apart by their margins.
    void WriteHead() {
        const std::string title = DocumentTitle(selection_, reader_.ContactNames());
        const bool conversation = selection_.kind == DocumentKind::Conversation;
        Write("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
              "<meta name=\"format-detection\" content=\"telephone=no\">\n"
              "<meta name=\"generator\" content=\"" + HtmlEscape(maker_.program) + "\">\n"
              "<title>" + HtmlEscape(title) + "</title>\n<style>" + kStyle + "</style>\n"
              "</head>\n<body class=\"" + (conversation ? "conversation" : "list") + "\">\n"
              "<header>\n<h1>" + HtmlEscape(title) + "</h1>\n"
              "<p>" + HtmlEscape(DayRangeText(selection_, reader_.FirstDay(), reader_.LastDay())) +
              "</p>\n<p>" + HtmlEscape(MessageCountText(reader_.Count())) + "</p>\n"
              "<p>" + HtmlEscape(MadeByText(maker_.now, maker_.program)) + "</p>\n"
              "</header>\n<main>\n");
    }

    std::optional<Outcome> WriteMessage(const DocumentMessage& m) {
        const MessageHeading h = HeadingOf(m, selection_.kind);
        const std::string day = DayOf(h.time);
        // day_ starts out empty, just like the day of a message without a time. Without first_, a
        // document beginning with such a message would lack its first separator.
        if (first_ || day != day_) {
            Write("<h2>" + HtmlEscape(DayHeading(day)) + "</h2>\n");
            day_ = day;
            first_ = false;
        }
        std::string html = std::string("<article class=\"") + (m.sent ? "sent" : "received") +
                           "\">\n<p class=\"meta\"><strong>" + HtmlEscape(h.direction) +
                           "</strong> " + HtmlEscape(h.time);
        if (!h.people.empty()) html += " " + HtmlEscape(h.people);
        html += "</p>\n";
        const std::string text = DocumentText(m.rec.Subject);
        // A phone backup's last line feed ends the text; it is no blank line of its own.
        std::string_view body = text;
        if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
        // A text that was only a line feed is empty by now and gets no paragraph.
        if (!body.empty()) {
            html += "<p class=\"text\" dir=\"auto\">";
            // Links are found in the raw text and escaped afterwards. The other way round, the "&"
            // of an address would already be "&amp;" when the link's end is looked for.
            for (const TextRun& run : SplitLinks(body)) {
                if (run.link)
                    html += "<a href=\"" + HtmlEscape(run.text) +
                            "\" rel=\"noopener noreferrer nofollow\">" + HtmlEscape(run.text) +
                            "</a>";
                else
                    html += HtmlEscape(run.text);
            }
            html += "</p>\n";
        }
        Write(html);
        // Attachments go inside the article, below the text and in the order of the list.
        for (const MmsPart& p : m.parts)
            if (auto failure = WritePart(p)) return failure;
        Write("</article>\n");
        return std::nullopt;
    }

    std::optional<Outcome> WritePart(const MmsPart& p) {
        const std::string label = AttachmentLabel(p);
        const char* type = ShownPictureType(p);
        // Parts that cannot be shown as a picture, including empty ones, appear as a line with
        // their label, so the reader still sees that something was attached.
        if (!type || p.unreadable || p.size == 0) {
            Write("<p class=\"attachment\">" + HtmlEscape(label) + "</p>\n");
            return std::nullopt;
        }
        // The src attribute stays open while the picture is streamed and is closed after the last
        // characters. If reading fails midway, the job ends with the page unfinished, and Commit
        // is not reached.
        Write("<img alt=\"" + HtmlEscape(MmsPartName(p)) + "\" src=\"data:" + type + ";base64,");
        // One encoder serves the whole picture: base64 turns 3 bytes into 4 characters, and a
        // chunk may end inside such a group. Finish writes what is left over.
        Base64Encoder encoder;
        std::string encoded;
        if (!ReadMmsPart(db_, p.partId, [&](std::string_view chunk) {
                // The buffer is reused and holds only characters not yet written.
                encoded.clear();
                encoder.Feed(chunk, encoded);
                Write(encoded);
                return true;
            }))
            return Outcome{ExportFailure(db_.lastError), true};
        encoded.clear();
        encoder.Finish(encoded);
        Write(encoded + "\">\n");
        return std::nullopt;
    }

    std::optional<Outcome> Finish() {
        Write("</main>\n<footer>\n<p>" +
              HtmlEscape(MessageCountText(reader_.Count()) + ". " +
                         MadeByText(maker_.now, maker_.program) + ".") +
              "</p>\n</footer>\n</body>\n</html>\n");
        // Buffered output has to be flushed before the commit. This is the only place that
        // commits, so a job that fails or is dropped earlier never gets there.
        out_->Output().Flush();
        out_->Commit();
        out_.reset();
        scope_.reset();
        return Outcome{"Saved " + MessageCountText(reader_.Count()) + " as a web page.", false};
    }

    CSqliteDb& db_;
    std::string path_;
    DocumentSelection selection_;
    DocumentMaker maker_;
    DocumentReader reader_;
    // Optional because it is opened in Start, not with the job. It is declared before out_, so if
    // the job is destroyed early the file is released first, in the same order as in Finish.
    std::optional<ReadScope> scope_;
    std::unique_ptr<ReplaceFile> out_;
    bool started_ = false;
    bool first_ = true;
    // The day of the last separator written. It outlives a step, so a day that runs on into the
    // next batch gets no second heading.
    std::string day_;
};

}  // namespace

// Works in one pass over the input, so the "&" of an inserted entity is not escaped again: "a<b"
// gives "a&lt;b". Both kinds of quote are replaced, which makes the result fit for attribute
// values as well as for text. UTF-8 bytes pass through unchanged.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

bool IsHtmlName(const std::string& path) {
    return HasExtension(path, ".html", LetterCase::Ignored) ||
           HasExtension(path, ".htm", LetterCase::Ignored);
}

// The path, selection and maker are copied into the job, but the connection is held by reference
// and must outlive it. Nothing is read or written until the first Step.
std::unique_ptr<DocumentJob> MakeHtmlDocumentJob(CSqliteDb& db, const std::string& path,
                                                 const DocumentSelection& selection,
                                                 const DocumentMaker& maker) {
    return std::make_unique<HtmlJob>(db, path, selection, maker);
}

}  // namespace parvox
