// The phone owner's own numbers: the sender addresses of the messages written on the phone.
// Two uses read them, each with the folders it has always shown by:
// - the tree leaves out of its contacts the senders of Sent Items (ContactsSql, tree.h);
// - the XML and CSV exports, which must tell a deleted message's direction, take the senders
//   of Sent Items, Outbox and Drafts: all three hold messages the owner wrote.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"

#include <optional>
#include <set>
#include <string>

namespace parvox {

inline constexpr const char* kOwnAddressesSql =
    "select distinct SendAddress from SMSMsg where Folder like 'Sentedbox%' or "
    "Folder like 'Outbox%' or Folder like 'Draft%'";

// The senders of Sent Items, Outbox and Drafts, added to `own`. Nothing on success, else the
// export's failure ("%s, %s").
std::optional<Outcome> LoadOwnAddresses(CSqliteDb& db, std::set<std::string>& own);

}  // namespace parvox
