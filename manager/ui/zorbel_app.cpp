#include "manager/ui/zorbel_app.h"

#include "manager/database/document.h"
#include "manager/database/prepare.h"
#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/ui/about_dialog.h"
#include "manager/ui/display_text.h"
#include "manager/ui/doc_commands.h"
#include "manager/ui/document_commands.h"
#include "manager/ui/main_frame.h"
#include "manager/ui/run_in_window.h"
#include "manager/ui/prompter.h"
#include "platform/codepage.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace parvox::ui {

CZorbelApp::CZorbelApp(ManagerOptions options, Prompter& prompter, HelpAddresses help)
    : options_(std::move(options)), prompter_(prompter), help_(std::move(help)) {}

CZorbelApp::~CZorbelApp() {
    frame_.reset();  // the panes go before the document they read
    doc_.reset();
}

bool CZorbelApp::InitInstance() {
    if (!options_.codepage.empty() && !SetCodePage(options_.codepage)) return false;

    // The document opens the database; a failure is shown and the program goes on, later
    // operations reporting their own errors.
    doc_ = std::make_unique<CZorbelDoc>(options_.dbPath, false);
    if (const auto& failure = doc_->OpenOutcome())
        prompter_.Message(nullptr, DisplayText(failure->text), BoxIcon::Exclamation);

    frame_ = std::make_unique<CMainFrame>(*doc_, prompter_);
    commands_ = new CZorbelDocCommands(*frame_);
    auto bind = [this](int id, auto handler) {
        connect(frame_->CommandAction(id), &QAction::triggered, this, handler);
    };
    // The document's commands start from the database as it is: what another program changed
    // meanwhile shows first.
    auto bindDoc = [this, bind](int id, void (CZorbelDocCommands::*handler)()) {
        bind(id, [this, handler] {
            frame_->CheckOutsideChanges();
            (commands_->*handler)();
        });
    };
    bindDoc(res::ID_FILE_IMPORT, &CZorbelDocCommands::OnFileImport);
    bindDoc(res::ID_FILE_EXPORT, &CZorbelDocCommands::OnFileExport);
    bindDoc(res::ID_FILE_EXPORT_ANDROID, &CZorbelDocCommands::OnFileExportAndroidXml);
    bindDoc(res::ID_FILE_IMPORT_ANDROID, &CZorbelDocCommands::OnFileImportAndroidXml);
    bindDoc(res::ID_DELETE_ALL, &CZorbelDocCommands::OnDeleteAllMessages);
    auto* documents = new CDocumentCommands(*frame_);
    for (auto [id, handler] : {std::pair{res::ID_FILE_PRINT, &CDocumentCommands::OnFilePrint},
                               std::pair{res::ID_FILE_SAVE_PDF, &CDocumentCommands::OnFileSavePdf},
                               std::pair{res::ID_FILE_SAVE_WEB_PAGE,
                                         &CDocumentCommands::OnFileSaveWebPage}})
        bind(id, [this, documents, handler] {
            frame_->CheckOutsideChanges();
            (documents->*handler)();
        });
    bind(res::ID_APP_EXIT_NOW, [this] { frame_->close(); });
    bind(res::ID_HELP_HOWTO, [this] { OnHelpHowTo(); });
    bind(res::ID_HELP_FAQ, [this] { OnHelpFaq(); });
    bind(res::ID_APP_ABOUT, [this] { OnAppAbout(); });
    // A database of an earlier version gets its tallies and search index before the tree is
    // filled from them.
    if (!doc_->OpenOutcome() && NeedsPreparing(doc_->Db())) {
        frame_->show();
        RunInWindow(*frame_, QStringLiteral("Preparing the message database..."),
                    [this](TaskProgress& progress) {
                        PrepareDatabase(doc_->Db(), progress.Reporter());
                        return Outcome{};
                    });
    }
    // What another program's changes past the triggers left behind is rebuilt before the tree
    // shows its counts.
    if (!doc_->OpenOutcome()) frame_->RepairDrift();
    frame_->OnInitialUpdate();
    frame_->show();
    // A file given on the command line goes in through Import once the window is up, so its
    // progress and message show over the window as for a file chosen in the menu.
    if (!options_.importPath.empty()) {
        QTimer::singleShot(0, this, [this] { commands_->ImportFile(options_.importPath); });
    }
    return true;
}

void CZorbelApp::OnHelpHowTo() { OpenGuidePage(help_.usageGuide); }
void CZorbelApp::OnHelpFaq() { OpenGuidePage(help_.support); }

void CZorbelApp::OpenGuidePage(const QUrl& page) {
    // Without a browser or launcher nothing would show at all: say where the page is, so the
    // user can open it by hand. The answer may come after the window has gone.
    const QString where = page.isLocalFile() ? page.toLocalFile() : page.toString();
    prompter_.OpenUrl(page, [this, frame = QPointer<CMainFrame>(frame_.get()), where] {
        if (!frame) return;
        prompter_.Message(
            frame, QString::fromLatin1(res::LoadStringRes(res::IDS_GUIDE_NOT_OPENED)).arg(where),
            BoxIcon::Exclamation);
    });
}

void CZorbelApp::OnAppAbout() {
    CAboutDlg dlg(frame_.get(), prompter_, help_.homePage, help_.homeText);
    prompter_.RunDialog(dlg);
}

}  // namespace parvox::ui
