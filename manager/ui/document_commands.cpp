/*
 * Turns what the message pane shows into a printed, PDF or HTML document. Each command first calls
 * Ask, which maps the pane's selection to a DocumentSelection, looks up the names and the span of
 * days, and runs the options dialog. The Choice it returns carries what the command needs, and a
 * result of 0 ends the command at once. The job itself is made and run inside RunInWindow, and the
 * Outcome that comes back decides the message box.
 */
#include "manager/ui/document_commands.h"

#include "manager/database/document.h"
#include "manager/document/pdf_document.h"
#include "manager/document/print_document.h"
#include "manager/formats/document_texts.h"
#include "manager/formats/html_document.h"
#include "manager/resources/resource.h"
#include "manager/ui/display_text.h"
#include "manager/ui/document_dialog.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/prompter.h"
#include "manager/ui/right_view.h"
#include "manager/ui/run_in_window.h"

#include "parvox_version.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <ctime>

namespace parvox::ui {
namespace {

DocumentMaker Maker() {
    return {std::string("Parvox Manager ") + kParvoxVersion, std::time(nullptr),
            document::AccountAuthor()};
}

QDate Day(const std::string& day) {
    // A text that is no such day, an empty one included, gives an invalid QDate, and the dialog
    // then starts its field at today.
    return QDate::fromString(QString::fromStdString(day), QStringLiteral("yyyy-MM-dd"));
}

QString Utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

}  // namespace

std::optional<DocumentSelection> DocumentSelectionOf(const PaneSelection& pane) {
    DocumentSelection s;
    switch (pane.mode) {
        case ViewMode::None: return std::nullopt;
        case ViewMode::Contact:
            s.kind = DocumentKind::Conversation;
            s.contactAddress = pane.contactAddress;
            return s;
        case ViewMode::Folder:
            s.kind = DocumentKind::Folder;
            // The folder's key is the pattern up to its first '%': "abc%" gives "abc". Without a
            // '%' find returns npos and substr keeps the whole pattern.
            s.folderKey = pane.folderPattern.substr(0, pane.folderPattern.find('%'));
            return s;
        case ViewMode::Search:
            s.kind = DocumentKind::Search;
            s.searchWords = pane.search.text;
            s.folderKey = pane.search.filter.folderKey;
            s.contactAddress = pane.search.filter.contact;
            s.from = pane.search.filter.from;
            s.to = pane.search.filter.to;
            return s;
    }
    return std::nullopt;
}

CDocumentCommands::CDocumentCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    if (QAction* print = frame.CommandAction(res::ID_FILE_PRINT)) {
        print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        print->setShortcutContext(Qt::WindowShortcut);
    }
}

// The result stays 0, the value of QDialog::Rejected, on every early return, so callers need one
// test for an empty pane, a failed query and a cancelled dialog.
CDocumentCommands::Choice CDocumentCommands::Ask(int purpose) {
    Choice c;
    Prompter& prompter = frame_.GetPrompter();
    const auto selection = DocumentSelectionOf(frame_.RightPane()->Selection());
    if (!selection) {
        prompter.Message(&frame_, QString::fromLatin1(kNothingToPrint), BoxIcon::Information);
        return c;
    }
    c.selection = *selection;
    CSqliteDb& db = frame_.ActiveDocument().Db();
    if (c.selection.kind == DocumentKind::Conversation) {
        if (auto names = ContactNamesOf(db, c.selection.contactAddress)) c.names = *names;
    }
    if (!SelectionDaySpan(db, c.selection, c.first, c.last)) {
        prompter.Message(&frame_, DisplayText(db.lastError), BoxIcon::Exclamation);
        return c;
    }
    CDocumentDialog dialog(&frame_, static_cast<DocumentPurpose>(purpose),
                           Utf8(DocumentTitle(c.selection, c.names)), Day(c.first), Day(c.last),
                           c.selection.from, c.selection.to);
    c.result = prompter.RunDialog(dialog);
    if (c.result == QDialog::Rejected) return c;
    // The user's days replace those of the search, so choosing all days leaves both empty even for
    // a search that had limits.
    c.selection.from = dialog.From();
    c.selection.to = dialog.To();
    c.paper = static_cast<int>(dialog.Paper());
    return c;
}

void CDocumentCommands::OnFilePrint() {
    const Choice c = Ask(static_cast<int>(DocumentPurpose::Print));
    if (c.result == QDialog::Rejected) return;
    Prompter& prompter = frame_.GetPrompter();
    CSqliteDb& db = frame_.ActiveDocument().Db();
    QPrinter printer(QPrinter::HighResolution);
    // Printing takes its starting paper from the system's locale, since the options dialog offers
    // a paper for PDF only; Choice::paper is not read here.
    printer.setPageLayout(document::PageLayoutFor(document::PaperForLocale(QLocale::system())));
    printer.setDocName(Utf8(DocumentTitle(c.selection, c.names)));
    // Shared by the preview and the real print run: the same kind of job draws on whichever
    // printer it is given. The captures are references, which holds because RunInWindow hands back
    // the finished Outcome before the locals go.
    auto print = [&](QPrinter& on, const QString& label) {
        return RunInWindow(
            frame_, label,
            [&](TaskProgress& progress) {
                const auto job = document::MakePrintJob(db, on, c.selection, Maker());
                return RunDocumentJob(*job, progress);
            },
            true);
    };
    if (c.result == kPreviewResult) {
        QPrintPreviewDialog preview(&printer, &frame_);
        preview.setObjectName(QStringLiteral("printPreview"));
        preview.setWindowTitle(QStringLiteral("Print Preview"));
        // Qt asks for the pages whenever the preview needs them, so the layout job may run more
        // than once. Success stays silent because the pages themselves are the result.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* on) {
            const Outcome outcome = print(*on, QStringLiteral("Laying out the pages..."));
            if (outcome.error) prompter.Message(&preview, DisplayText(outcome.text), BoxIcon::Exclamation);
        });
        prompter.RunDialog(preview);
        return;
    }
    QPrintDialog dialog(&printer, &frame_);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // The dialog works on the same printer object, so the settings picked there are what the job
    // prints with.
    if (prompter.RunDialog(dialog) != QDialog::Accepted) return;
    const Outcome outcome = print(printer, QStringLiteral("Printing..."));
    prompter.Message(&frame_, DisplayText(outcome.text),
                     outcome.error ? BoxIcon::Exclamation : BoxIcon::Information);
}

void CDocumentCommands::OnFileSavePdf() { Save(true); }
void CDocumentCommands::OnFileSaveWebPage() { Save(false); }

void CDocumentCommands::Save(bool pdf) {
    const Choice c = Ask(static_cast<int>(pdf ? DocumentPurpose::Pdf : DocumentPurpose::WebPage));
    if (c.result == QDialog::Rejected) return;
    Prompter& prompter = frame_.GetPrompter();
    const std::string name =
        DefaultDocumentName(c.selection, c.names, c.first, c.last, pdf ? ".pdf" : ".html");
    // Asked after the options, since the suggested name is built from the selection with its
    // chosen days.
    const auto file =
        prompter.SaveFileName(&frame_, Utf8(name), QtFilters(pdf ? kPdfFilter : kWebPageFilter));
    if (!file) return;
    const std::string path = FileSystemPath(*file);
    CSqliteDb& db = frame_.ActiveDocument().Db();
    // Only the PDF takes the paper; for a web page this is the dialog's A4 default and goes
    // unused.
    const auto paper = static_cast<document::Paper>(c.paper);
    const Outcome outcome = RunInWindow(
        frame_, pdf ? QStringLiteral("Saving the PDF...") : QStringLiteral("Saving the web page..."),
        [&](TaskProgress& progress) {
            const auto job = pdf ? document::MakePdfDocumentJob(db, path, c.selection, Maker(), paper)
                                 : MakeHtmlDocumentJob(db, path, c.selection, Maker());
            return RunDocumentJob(*job, progress);
        },
        true);
    prompter.Message(&frame_, DisplayText(outcome.text),
                     outcome.error ? BoxIcon::Exclamation : BoxIcon::Information);
}

}  // namespace parvox::ui
