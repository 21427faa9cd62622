/*
 * Logs on to the messaging system, finds one message store by name and hands out its folders. The
 * constructor logs on, searches and opens in that order; a failing step leaves the object closed
 * instead of throwing. Standard folders are opened on first request and stay cached here, and a
 * path starts at one of them and opens or creates each further part. Folders keep a raw pointer to
 * this object, so it must outlive them.
 */
#include "mobile/store/sms_store.h"

#include "mobile/store/sms_folder.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace parvox {

using namespace mapi;

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                           static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT,
                                           &status);
    // An ICU error counts as a mismatch. Case folding makes "sms" equal "SMS".
    return U_SUCCESS(status) && order == 0;
}

CSmsStore::CSmsStore(IMessagingSystem& system, std::u16string_view storeName) {
    if (system.MAPILogonEx(0, nullptr, nullptr, 0, session_) != S_OK) {
        // Without a session the destructor skips the logoff. The failure detail is taken only
        // here, so a store that is not found leaves logonFailure_ unset by this constructor.
        session_.reset();
        logonFailure_ = system.LogonFailure();
        return;
    }
    std::unique_ptr<IMAPITable> stores;
    if (session_->GetMsgStoresTable(0, stores) != S_OK) return;
    if (stores->SetColumns({PR_ENTRYID, PR_DISPLAY_NAME_W}, 0) != S_OK) return;
    for (;;) {
        SRowSet rows;
        // A query fails on a negative result; a warning still delivers its row.
        if (stores->QueryRows(1, 0, rows) < 0 || rows.empty()) break;
        const SPropValue* name = FindProp(rows[0], PR_DISPLAY_NAME_W);
        const SPropValue* entry = FindProp(rows[0], PR_ENTRYID);
        if (name && entry && EqualsIgnoringCase(name->lpszW, storeName)) {
            session_->OpenEntry(entry->bin, MAPI_BEST_ACCESS, store_);
            break;
        }
    }
    open_ = store_ != nullptr;
}

CSmsStore::~CSmsStore() {
    // Released from the inside out: folders before their store, and the store before the session
    // logs off. Folders handed out through a FolderHandle are not covered and must be gone by
    // then.
    for (auto& folder : standard_) folder.reset();
    store_.reset();
    if (session_) session_->Logoff(0, 0, 0);
}

CSmsFolder* CSmsStore::GetStandardFolder(std::u16string_view key) {
    // The key must match exactly here, unlike in OpenPath, which ignores case.
    for (size_t i = 0; i < kFolderKeys.size(); ++i)
        if (kFolderKeys[i] == key) return GetStandardFolder(i);
    return nullptr;
}

CSmsFolder* CSmsStore::GetStandardFolder(size_t index) {
    if (index >= kStandardFolderCount || !store_) return nullptr;
    if (standard_[index]) return standard_[index].get();
    SPropValueArray values;
    // The tag is checked because a property that cannot be read may come back as an error value,
    // which holds no entry ID. Failures are not cached, so the next request tries again.
    if (store_->GetProps({kFolderEntryIdTags[index]}, 0, values) != S_OK || values.empty() ||
        values[0].ulPropTag != kFolderEntryIdTags[index])
        return nullptr;
    std::unique_ptr<IMAPIFolder> folder;
    if (store_->OpenEntry(values[0].bin, 0, folder) != S_OK || !folder) return nullptr;
    standard_[index] = std::make_unique<CSmsFolder>(
        this, std::move(folder), nullptr, std::u16string(kFolderKeys[index]), values[0].bin);
    return standard_[index].get();
}

// A mask that cannot be read also gives false, so false alone does not prove that the store can be
// written.
bool CSmsStore::IsReadOnly() {
    SPropValueArray values;
    return store_ && store_->GetProps({PR_STORE_SUPPORT_MASK}, 0, values) == S_OK &&
           !values.empty() && values[0].ulPropTag == PR_STORE_SUPPORT_MASK &&
           (values[0].l & STORE_READONLY) != 0;
}

bool CSmsStore::CountStoredMessages(uint32_t& inFolders, uint32_t& unfiled) {
    SPropValueArray values;
    if (!store_ ||
        store_->GetProps({PR_CONTENT_COUNT, PR_UNFILED_CONTENT_COUNT}, 0, values) != S_OK ||
        values.size() != 2 || values[0].ulPropTag != PR_CONTENT_COUNT ||
        values[1].ulPropTag != PR_UNFILED_CONTENT_COUNT)
        return false;
    inFolders = static_cast<uint32_t>(values[0].l);
    unfiled = static_cast<uint32_t>(values[1].l);
    return true;
}

bool CSmsStore::OpenPath(std::u16string_view path, FolderHandle& out) {
    // Cleared first, so a failed call leaves an empty handle instead of an earlier folder.
    out = FolderHandle{};
    std::vector<std::u16string_view> parts;
    if (!path.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t slash = path.find(u'\\', start);
            // Empty parts are kept: a path ending in a backslash has an empty last part, which
            // CreateSubfolder turns into "NewFolder".
            parts.push_back(path.substr(start, slash == std::u16string_view::npos
                                                   ? std::u16string_view::npos
                                                   : slash - start));
            if (slash == std::u16string_view::npos) break;
            start = slash + 1;
        }
    }
    if (parts.empty()) return false;
    size_t index = kFolderKeys.size();
    for (size_t i = 0; i < kFolderKeys.size(); ++i) {
        if (EqualsIgnoringCase(parts[0], kFolderKeys[i])) {
            index = i;
            break;
        }
    }
    if (index == kFolderKeys.size()) return false;
    CSmsFolder* current = GetStandardFolder(index);
    if (!current) return false;
    std::unique_ptr<CSmsFolder> owned;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::unique_ptr<CSmsFolder> next = current->CreateSubfolder(parts[i]);
        if (!next) return false;  // what was created on the way goes with `owned`
        // Replacing `owned` destroys the level above, so the next folder must be created before
        // this line.
        owned = std::move(next);
        current = owned.get();
    }
    // For a standard folder `owned` stays empty and the store keeps the object; otherwise the
    // handle owns the folder it points to.
    out.folder = current;
    out.owned = std::move(owned);
    out.isStandard = parts.size() == 1;
    return true;
}

}  // namespace parvox
