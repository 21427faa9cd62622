// Export of every stored message, as a transfer file the phone can restore or as a text listing,
// and the deletion of all messages.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/progress.h"
#include "manager/database/sqlite_db.h"

#include <string>

namespace parvox {

inline constexpr const char* kCountMessagesSql = "select count(*) from smsmsg";
inline constexpr const char* kAllMessagesSql = "select * from smsmsg order by dtime desc";
inline constexpr const char* kRecipientsSql = "select * from msgrec where msgid = ?";

enum class ExportForm { Transfer, Text };

// The text form only for the exact extension "txt" (letter case matters).
ExportForm ExportFormFor(const std::string& path);

// "Export Succeeded." (not an error) or the failure: the file error's text, "%s, %s" or
// "No.%d, %s, %s". The bytes go to a temporary file in the target's folder, renamed over the
// target only when complete; on any failure the target is unchanged.
Outcome ExportDatabase(CSqliteDb& db, const std::string& path, const ProgressFn& progress = {});

// "delete from msgrec" and "delete from smsmsg" in one transaction; each failure is reported as
// "Error occurred, %s" after a rollback, and the other delete still runs. No messages on success.
Outcomes DeleteAllMessages(CSqliteDb& db);

}  // namespace parvox
