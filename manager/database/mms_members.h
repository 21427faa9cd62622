// The members of MMS conversations as contacts of the tree. NameTable keeps one address per
// distinct name, so the members of a group whose names the backup did not give (all of them
// the empty name) would show as one contact at most; every sender and recipient of an MMS that
// is not the phone owner's own number (a sender of Sent Items, as for the other contacts) gets
// a contact of its own here, with the names its rows carry. No Qt. Used by the thread that
// owns the connection.
#pragma once

#include "manager/database/sqlite_db.h"
#include "manager/database/tree.h"

#include <vector>

namespace parvox {

// The addresses of MMS senders and recipients with their names, the owner's numbers left out:
// from the tallies' senders of sent messages, or from the messages themselves.
inline constexpr const char* kMmsMembersSelect =
    "select Address, name from (select RecAddress as Address, RecName as name from MsgRec where "
    "MsgID in (select MsgID from pvx_mms) union select SendAddress, Sender from SMSMsg where "
    "MsgID in (select MsgID from pvx_mms)) where Address is not null and Address <> '' and "
    "Address not in ";
inline constexpr const char* kOwnNumbersTallied = "(select Address from pvx_sent_sender)";
inline constexpr const char* kOwnNumbersPlain =
    "(select sendaddress from smsmsg where folder like 'Sentedbox%' group by sendaddress "
    "having sendaddress is not null)";

// Appends the members that `contacts` lacks, ordered by name and address; those it holds keep
// their names. Nothing without the MMS tables. False on a failure (the reason in the
// connection's last error).
bool AddMmsMembers(CSqliteDb& db, std::vector<CSmsRecNameList>& contacts);

}  // namespace parvox
