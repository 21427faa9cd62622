// Export of every stored message, as a transfer file the phone can restore or as a text listing.
// The deletion of all messages, the other database-wide command, is in delete_all.h.
#pragma once

#include "manager/database/delete_all.h"
#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/statements.h"
#include "platform/file.h"
#include "transfer/record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvox {

inline constexpr const char* kCountMessagesSql = "select count(*) from smsmsg";
inline constexpr const char* kAllMessagesSql = "select * from smsmsg order by dtime desc";

enum class ExportForm { Transfer, Text };

// The text form only for the extension ".txt", letter case counting (see FileExtension).
ExportForm ExportFormFor(const std::string& path);

// "Export Succeeded." (not an error), for a transfer file followed by the names written with
// look-alikes (see LineNames), or the failure: the file error's text, "%s, %s" or
// "No.%d, %s, %s". A target that is the database itself or one of its journal files is
// refused before anything is written (see RefuseDatabaseTarget). The bytes go to a temporary
// file in the target's folder, renamed over the target only when complete; on any failure the
// target is unchanged.
Outcome ExportDatabase(CSqliteDb& db, const std::string& path, const ProgressFn& progress = {});
// The same in the form given, whatever the extension.
Outcome ExportDatabase(CSqliteDb& db, const std::string& path, ExportForm form,
                       const ProgressFn& progress = {});

// What every export of the database shares, for the other export forms:
// Writes through ReplaceFile: write's outcome is returned; the target is replaced only when it
// is no error. A file error becomes its text (in the code page) and leaves the target as it was.
Outcome ExportReplacing(const std::string& path, const std::function<Outcome(File&)>& write);
// "Error occurred while exporting., ERROR": a whole-database query failed.
std::string ExportFailure(const std::string& error);
// Streams every stored message, newest first, with its recipients to write; none is kept after
// it is written. `written` counts the messages handed over; progress (if any) is reported after
// each against `total`. Nothing when all went well, else the failure ("%s, %s" or
// "No.%d, %s, %s").
std::optional<Outcome> ForEachMessage(
    CSqliteDb& db, const ProgressFn& progress, uint64_t total,
    const std::function<void(const CSmsRec&, const CSmsRecRecipients&)>& write, size_t& written);

}  // namespace parvox
