/*
 * Queries the addresses and names of MMS senders and recipients and appends a contact for each
 * address the list lacks. Rows with the same new address are gathered into one contact.
 */
#include "manager/database/mms_members.h"

#include "manager/database/mms_schema.h"
#include "manager/database/tallies.h"

#include <map>
#include <set>
#include <string>

namespace parvox {

bool AddMmsMembers(CSqliteDb& db, std::vector<CSmsRecNameList>& contacts) {
    const std::optional<bool> tables = HasMmsTables(db);
    if (!tables) return false;
    if (!*tables) return true;  // no parts kept: no MMS
    const std::string sql = std::string(kMmsMembersSelect) +
                            (HasTallies(db) ? kOwnNumbersTallied : kOwnNumbersPlain) +
                            " order by name asc, Address asc";
    const auto rows = SqliteQuery(db, sql);
    if (!rows) return false;
    // Taken before anything is added, so that a new address is not skipped when its second name
    // comes.
    std::set<std::string> listed;
    for (const CSmsRecNameList& c : contacts) listed.insert(c.Address());
    std::map<std::string, size_t> added;  // address -> its place in contacts
    for (const CSqliteRow& row : *rows) {
        std::string address = GetText(row, "Address");
        if (listed.count(address)) continue;
        // The size before the append is the new contact's index. An index stays valid when the
        // vector reallocates; a pointer would not.
        auto [it, fresh] = added.try_emplace(address, contacts.size());
        if (fresh) contacts.emplace_back(std::move(address));
        contacts[it->second].Names().push_back(GetText(row, "name"));
    }
    return true;
}

}  // namespace parvox
