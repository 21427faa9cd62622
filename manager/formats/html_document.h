// The web page of a selection of messages (document_reader.h): one self-contained UTF-8 file,
// its styles inside, MMS pictures as data: addresses, no script; readable on a phone's browser
// and printable from any browser. Every text of a message is escaped (a "<script>" in a message
// shows as those characters), only plain http/https addresses become links, and phone numbers
// stay text (the page asks phone browsers not to make them into call links either).
// Engine code: no Qt; the job runs on the thread that owns the connection.
#pragma once

#include "manager/database/sqlite_db.h"
#include "manager/formats/document_job.h"
#include "manager/formats/document_reader.h"

#include <memory>
#include <string>
#include <string_view>

namespace parvox {

// Text for HTML: & < > " ' as character references.
std::string HtmlEscape(std::string_view utf8);

// Whether a file name asks for a web page: it ends in ".html" or ".htm", letter case aside.
bool IsHtmlName(const std::string& path);

// Writes the page of `selection` to `path` (replaced only when complete; a target that is the
// database is refused). Its outcome: "Saved N messages as a web page." or the failure.
std::unique_ptr<DocumentJob> MakeHtmlDocumentJob(CSqliteDb& db, const std::string& path,
                                                 const DocumentSelection& selection,
                                                 const DocumentMaker& maker);

}  // namespace parvox
