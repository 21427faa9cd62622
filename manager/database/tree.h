// The data of the folder and contact tree: the five folder counts and the contacts, each an
// address with the names the database knows for it. The phone owner's own numbers (senders of
// Sent Items, see own_numbers.h) are not contacts.
#pragma once

#include "manager/database/outcome.h"
#include "manager/database/sqlite_db.h"
#include "manager/database/statements.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

inline constexpr const char* kContactsSql =
    "select * from nametable where address not in (select sendaddress from smsmsg where folder "
    "like 'Sentedbox%' group by sendaddress having sendaddress is not null) and address is not "
    "null order by name asc";
// The same lists from the tallies (see tallies.h): NameTable's pairs kept per name, the senders of
// sent messages kept with their counts, and the folder values' counts.
inline constexpr const char* kTalliedContactsSql =
    "select Address, name from (select Address, case when NameNull then null else NameKey end as "
    "name from pvx_name group by Address, name) where address not in (select Address from "
    "pvx_sent_sender) and address is not null order by name asc";

struct FolderEntry {
    const char* key;      // the folder key of the transfer file and the Folder column
    const char* label;    // the item text before "(%d)"
    const char* pattern;  // the LIKE pattern that counts and selects it
};

inline constexpr std::array<FolderEntry, 5> kFolders = {{
    {"Draft", "Drafts", "Draft%"},
    {"Inbox", "Inbox", "Inbox%"},
    {"Outbox", "Outbox", "Outbox%"},
    {"Sentedbox", "Sent Items", "Sentedbox%"},
    {"Wastebox", "Deleted Items", "Wastebox%"},
}};

// One contact: its address and the names found for it, in the query's order (by name).
class CSmsRecNameList {
public:
    explicit CSmsRecNameList(std::string address) : address_(std::move(address)) {}
    const std::string& Address() const { return address_; }
    std::vector<std::string>& Names() { return names_; }
    const std::vector<std::string>& Names() const { return names_; }

    // The address alone when there is no name or the only name is the address itself;
    // otherwise address(name,name,...). Bytes in the code page.
    std::string DisplayTextAnsi() const;
    std::u16string GetDisplayText() const;

private:
    std::string address_;
    std::vector<std::string> names_;
};

struct TreeData {
    std::array<int32_t, 5> folderCounts{};  // in the order of kFolders; 0 when unreadable
    std::vector<CSmsRecNameList> contacts;  // in the order of their first row
};

// The contacts, or nothing with "%s, %s" of "Contacts failed to load." and the error text.
std::optional<std::vector<CSmsRecNameList>> LoadContacts(CSqliteDb& db, Outcome* failure);

// The count of one folder pattern; 0 when it cannot be read.
int32_t CountFolder(CSqliteDb& db, const std::string& pattern);

// Contacts and counts; when the contact query fails, nothing (the tree stays empty).
std::optional<TreeData> LoadTree(CSqliteDb& db, Outcome* failure);

// "Drafts(3)" and so on.
std::string FolderItemText(const FolderEntry& folder, int32_t count);

// The folder a name means: its label as the tree shows it or its key ("Sent Items",
// "Sentedbox"), letters compared without regard to case; nullptr when it names none.
const FolderEntry* FindFolder(std::string_view name);

}  // namespace parvox
