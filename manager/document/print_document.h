// A selection of messages (paged_document.h) printed on a printer the print dialog set up, or
// drawn into the print preview's printer. The printer's paper and margins are the user's
// choice. The job runs on one thread (the task runner's worker); the printer is that thread's
// while it runs. A job stopped part-way aborts the print.
#pragma once

#include "manager/database/sqlite_db.h"
#include "manager/formats/document_job.h"
#include "manager/formats/document_reader.h"

#include <memory>

class QPrinter;

namespace parvox::document {

// Its outcome: "Printed N messages on M pages." or the failure.
std::unique_ptr<DocumentJob> MakePrintJob(CSqliteDb& db, QPrinter& printer,
                                          const DocumentSelection& selection,
                                          const DocumentMaker& maker);

}  // namespace parvox::document
