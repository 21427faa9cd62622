// Result rows of SMSMsg and MsgRec turned into records.
#pragma once

#include "manager/database/sqlite_db.h"
#include "transfer/record.h"

namespace parvox {

// Texts only where not NULL; the FILETIME words and calendar time of a time only where its time
// text is not NULL (the calendar time parsed from that text); flag and size 0 when NULL.
CSmsRec RecFromRow(const CSqliteRow& row);
CSmsRecRecipient RecipientFromRow(const CSqliteRow& row);

}  // namespace parvox
