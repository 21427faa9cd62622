/*
 * Loads what the folder and contact tree shows: one query gives pairs of address and name, which
 * are grouped into one contact per address, and each folder pattern gets a count. HasTallies and
 * HasSearchIndex choose between the kept tables and plain queries over the messages. LoadTree
 * reads all of it under one ReadScope and gives up when the contacts fail, whereas an unreadable
 * count becomes 0.
 */
#include "manager/database/tree.h"

#include "manager/database/name_labels.h"
#include "manager/database/read_scope.h"
#include "manager/database/search_index.h"
#include "manager/database/strings.h"
#include "manager/database/tallies.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

#include <unordered_map>

namespace parvox {

std::string CSmsRecNameList::DisplayTextAnsi() const { return ContactLabel(address_, names_); }

std::u16string CSmsRecNameList::GetDisplayText() const { return AnsiToWide(DisplayTextAnsi()); }

std::string ContactsSql(bool tallies, bool people) {
    // A null in this list would make "not in" null for every address outside it and so leave no
    // contacts; the plain query drops it with "having".
    const std::string own =
        tallies ? "select s.Address from pvx_sent_sender s"
                : "select sendaddress from smsmsg where folder like 'Sentedbox%' group by "
                  "sendaddress having sendaddress is not null";
    // NameTable would keep one address per name; each address keeps its own names here.
    const std::string pairs =
        people ? "select Address, Name as name from pvx_search_person"
               : "select RecAddress as Address, coalesce(RecName, '') as name from MsgRec union "
                 "select SendAddress, coalesce(Sender, '') from SMSMsg";
    // This order becomes the tree's: a contact stands where its first name sorts, so one with an
    // empty name comes early.
    return "select Address, name from (" + pairs + ") where Address is not null and Address <> "
           "'' and Address not in (" + own + ") order by name asc, Address asc";
}

std::optional<std::vector<CSmsRecNameList>> LoadContacts(CSqliteDb& db, Outcome* failure) {
    const auto rows = SqliteQuery(db, ContactsSql(HasTallies(db), HasSearchIndex(db)));
    if (!rows) {
        if (failure)
            *failure = {std::string(strings::kIds106ContactsFailedToLoad) + ", " + db.lastError,
                        true};
        return std::nullopt;
    }
    std::vector<CSmsRecNameList> contacts;
    std::unordered_map<std::string, size_t> byAddress;
    for (const CSqliteRow& row : *rows) {
        std::string address = GetText(row, "Address");
        // The size is the index a new contact will get, and is ignored for a known address: rows
        // Ann/A, Bob/B, Cy/A give A at 0 with two names and B at 1. The map copies its key, so the
        // address can be moved afterwards.
        auto [it, added] = byAddress.try_emplace(address, contacts.size());
        if (added) contacts.emplace_back(std::move(address));
        contacts[it->second].Names().push_back(GetText(row, "name"));
    }
    return contacts;
}

int32_t CountFolder(CSqliteDb& db, const std::string& pattern) {
    int32_t count = 0;
    const char* sql = HasTallies(db) ? kTalliedFolderCountSql : kFolderCountSql;
    if (SqliteQueryInt(db, sql, count, {CSqliteParam::Text(pattern)}) != 0) return 0;
    return count;
}

std::optional<TreeData> LoadTree(CSqliteDb& db, Outcome* failure) {
    ReadScope scope(db);
    auto contacts = LoadContacts(db, failure);
    if (!contacts) return std::nullopt;
    TreeData tree;
    tree.contacts = std::move(*contacts);
    for (size_t i = 0; i < kFolders.size(); ++i)
        tree.folderCounts[i] = CountFolder(db, kFolders[i].pattern);
    return tree;
}

std::string FolderItemText(const FolderEntry& folder, int32_t count) {
    return std::string(folder.label) + "(" + std::to_string(count) + ")";
}

const FolderEntry* FindFolder(std::string_view name) {
    // The pointer refers into the constant table, so it stays valid for the whole run.
    for (const FolderEntry& f : kFolders)
        if (EqualIgnoringAsciiCase(name, f.key) || EqualIgnoringAsciiCase(name, f.label)) return &f;
    return nullptr;
}

}  // namespace parvox
