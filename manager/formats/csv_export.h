// Export of the database as CSV for spreadsheets: RFC 4180, UTF-8 with a byte-order mark so
// that spreadsheets detect the encoding, CRLF after every row, a header row, then one row per
// stored message (Deleted Items included): folder, direction, time, address, name,
// recipients, text, attachments (an MMS's attachment names; their bytes stay in the database).
// No field starts a formula.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "transfer/record.h"

#include <set>
#include <vector>
#include <string>
#include <string_view>

namespace parvox {

inline constexpr const char* kCsvHeader =
    "folder,direction,time,address,name,recipients,text,attachments\r\n";

// Whether a spreadsheet would read the field as a formula: it starts with "=", "@", a tab or a
// carriage return, or with "+" or "-" followed by anything but a phone number's digits, spaces
// and "()-/.".
bool SpreadsheetWouldEvaluate(std::string_view text);

// One field: with a leading apostrophe when a spreadsheet would evaluate it (the apostrophe
// makes a spreadsheet show the rest as text), then as it stands, or in double quotes with every
// quote doubled when it holds a comma, a quote, a carriage return or a line feed.
std::string CsvField(std::string_view text);

// The folder as a reader names it: the top folder's label and the subfolders after it
// ("Sent Items\\Old"); a path of no known key as stored.
std::string CsvFolder(const std::string& folderPath);

// One message's row (UTF-8, CRLF at the end): time in ISO 8601 local time from the delivery
// time, else the modification time; address and name of the sender; recipients as
// "name <address>" (the address alone without a name) joined by "; "; direction "received" or
// "sent" (for Deleted Items and unknown folders by the owner's addresses, see IsOwnAddress);
// the text without a phone backup's final line feed; the attachments' names (UTF-8) joined by
// "; ". `invalid`, when given, counts the byte sequences that are no character of the code
// page (each became U+FFFD).
std::string CsvRow(const CSmsRec& rec, const CSmsRecRecipients& recipients,
                   const std::set<std::string>& own, size_t* invalid = nullptr,
                   const std::vector<std::string>& attachments = {});

// Whether a file name asks for CSV without --format: it ends in ".csv", letter case aside.
bool IsCsvName(const std::string& path);

// "Export Succeeded. N messages written." and what was changed or written by name only (not an
// error), or the failure as ExportDatabase reports it. The target is replaced only when complete.
Outcome ExportCsv(CSqliteDb& db, const std::string& path, const ProgressFn& progress = {});

}  // namespace parvox
