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

// The contacts: every address that sent or received a message, with each name its rows carry
// for it (a name that several addresses carry is kept by each), by name. The phone owner's own
// numbers (senders of Sent Items) are left out, as are rows without an address. Where the
// database has the tallies and the search index, the own numbers come from the tallies and the
// pairs from the search's table of everyone (kept by the same triggers, one row per name and
// address); otherwise both are read from the messages. A missing name reads as empty.
std::string ContactsSql(bool tallies, bool people);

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

    // ContactLabel (name_labels.h) of the address and its names. Bytes in the code page.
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
