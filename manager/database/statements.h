// The SQL texts that more than one part of the database room runs, each written once: what a
// contact's messages are, a folder's count, a message's recipient rows, emptying the tables.
#pragma once

#include "manager/database/sqlite_db.h"

#include <string>

namespace parvox {

// A contact's messages: received from its address, or sent to its address or to a name that
// NameTable gives the address, in the Inbox and in Sent Items. Its three parameters are the
// address (ContactParams). The count, the page and the contact's deletion all use it, so the
// conversation shown is exactly what Delete sms of this contact removes.
inline constexpr const char* kContactMessagesWhere =
    "(sendaddress = ? or (msgid in (select msgid from msgrec where recaddress = ? or recaddress "
    "in (select name from nametable where address = ?) ))) and (folder like 'Inbox%' or folder "
    "like 'Sentedbox%')";

inline CSqliteParams ContactParams(const std::string& address) {
    return {CSqliteParam::Text(address), CSqliteParam::Text(address), CSqliteParam::Text(address)};
}

inline const std::string kContactMessageIdsSql =
    std::string("select MsgID from smsmsg where ") + kContactMessagesWhere;
inline const std::string kContactCountSql =
    std::string("select count(*) from SMSMsg where ") + kContactMessagesWhere;
// Messages of one delivery time keep the table's order, as a sort of the whole table gives them;
// without the key as second order the indexes would decide (by folder, for instance).
inline const std::string kContactPageSql = std::string("select * from SMSMsg where ") +
                                           kContactMessagesWhere +
                                           " order by DTIME asc, MsgID asc limit ?, ?";

// The messages under a folder key's LIKE pattern (the key and its subfolders).
inline constexpr const char* kFolderCountSql = "select count(*) from smsmsg where folder like ?";
// The same count from the kept per-folder-value counts (see tallies.h); 0 without any.
inline constexpr const char* kTalliedFolderCountSql =
    "select coalesce(sum(n), 0) from pvx_folder_count where Folder like ?";

// One message's recipient rows, in the table's order.
inline constexpr const char* kRecipientsSql = "select * from msgrec where msgid = ?";

// Every message and every recipient row, as Delete All removes them.
inline constexpr const char* kDeleteAllRecipientsSql = "delete from msgrec";
inline constexpr const char* kDeleteAllMessagesSql = "delete from smsmsg";

}  // namespace parvox
