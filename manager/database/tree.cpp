#include "manager/database/tree.h"

#include "manager/database/mms_members.h"
#include "manager/database/read_scope.h"
#include "manager/database/strings.h"
#include "manager/database/tallies.h"
#include "platform/ascii.h"
#include "platform/codepage.h"

#include <unordered_map>

namespace parvox {

std::string CSmsRecNameList::DisplayTextAnsi() const {
    if (names_.empty() || (names_.size() == 1 && names_[0] == address_)) return address_;
    std::string text = address_ + "(";
    for (size_t i = 0; i < names_.size(); ++i) {
        if (i) text += ',';
        text += names_[i];
    }
    return text + ")";
}

std::u16string CSmsRecNameList::GetDisplayText() const { return AnsiToWide(DisplayTextAnsi()); }

std::optional<std::vector<CSmsRecNameList>> LoadContacts(CSqliteDb& db, Outcome* failure) {
    const auto rows = SqliteQuery(db, HasTallies(db) ? kTalliedContactsSql : kContactsSql);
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
        auto [it, added] = byAddress.try_emplace(address, contacts.size());
        if (added) contacts.emplace_back(std::move(address));
        contacts[it->second].Names().push_back(GetText(row, "name"));
    }
    // Every member of an MMS conversation, also those NameTable folds into one name.
    if (!AddMmsMembers(db, contacts)) {
        if (failure)
            *failure = {std::string(strings::kIds106ContactsFailedToLoad) + ", " + db.lastError,
                        true};
        return std::nullopt;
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
    for (const FolderEntry& f : kFolders)
        if (EqualIgnoringAsciiCase(name, f.key) || EqualIgnoringAsciiCase(name, f.label)) return &f;
    return nullptr;
}

}  // namespace parvox
