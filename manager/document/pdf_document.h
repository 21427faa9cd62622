// The PDF of a selection of messages (paged_document.h), through Qt's own PDF writer: A4 or
// Letter, 15 mm margins, text that can be selected and searched, the fonts embedded (the
// subsets used), the title, author, subject and creator in the document's properties. Pages go
// to the file as they are finished; the file replaces the target only when complete, and a
// target that is the message database is refused.
// The job runs on one thread (the task runner's worker); it needs a QGuiApplication for its
// fonts (gui_application.h gives `parvox` one).
#pragma once

#include "manager/database/sqlite_db.h"
#include "manager/document/paper.h"
#include "manager/formats/document_job.h"
#include "manager/formats/document_reader.h"

#include <memory>
#include <string>

namespace parvox::document {

// Whether a file name asks for a PDF: it ends in ".pdf", letter case aside.
bool IsPdfName(const std::string& path);

// The document's author: the full name of the account that runs the program, else its login
// name, else empty.
std::string AccountAuthor();

// Its outcome: "Saved N messages on M pages as a PDF." or the failure, naming the file.
std::unique_ptr<DocumentJob> MakePdfDocumentJob(CSqliteDb& db, const std::string& path,
                                                const DocumentSelection& selection,
                                                const DocumentMaker& maker, Paper paper);

}  // namespace parvox::document
