// The phone's message store named "SMS": logon, the five standard folders and folder paths.
#pragma once

#include "mobile/mapi/mapi.h"
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace parvox {

class CSmsFolder;

// The folder keys in the order backup visits them, with the store property of each folder.
inline constexpr size_t kStandardFolderCount = 5;
inline constexpr std::array<std::u16string_view, kStandardFolderCount> kFolderKeys = {
    u"Draft", u"Inbox", u"Outbox", u"Sentedbox", u"Wastebox"};
// The phone's message store that holds the text messages.
inline constexpr std::u16string_view kSmsStoreName = u"SMS";
// A folder selection with every standard folder.
inline constexpr std::array<int, kStandardFolderCount> kAllFolders = {1, 1, 1, 1, 1};
inline constexpr std::array<uint32_t, kStandardFolderCount> kFolderEntryIdTags = {
    mapi::PR_CE_IPM_DRAFTS_ENTRYID, mapi::PR_CE_IPM_INBOX_ENTRYID, mapi::PR_IPM_OUTBOX_ENTRYID,
    mapi::PR_IPM_SENTMAIL_ENTRYID, mapi::PR_IPM_WASTEBASKET_ENTRYID};

// A folder reached by a path: a standard folder (kept by the store) or a subfolder that the
// holder owns and destroys with itself.
struct FolderHandle {
    CSmsFolder* folder = nullptr;
    std::unique_ptr<CSmsFolder> owned;
    bool isStandard = false;
};

class CSmsStore {
public:
    // Logs on and opens the store whose display name equals storeName, ignoring case.
    CSmsStore(mapi::IMessagingSystem& system, std::u16string_view storeName);
    ~CSmsStore();
    CSmsStore(const CSmsStore&) = delete;
    CSmsStore& operator=(const CSmsStore&) = delete;

    bool IsOpen() const { return open_; }

    // The standard folder of a key (exact key) or of an index in key order; none when its
    // entry id or folder cannot be had (the next request tries again).
    CSmsFolder* GetStandardFolder(std::u16string_view key);
    CSmsFolder* GetStandardFolder(size_t index);

    // Resolves a transfer-file folder path; subfolders are created when missing.
    bool OpenPath(std::u16string_view path, FolderHandle& out);

    mapi::IMsgStore* Store() { return store_.get(); }

    // Whether the store says nothing in it can be changed (a store file opened for reading).
    bool IsReadOnly();

    // Why a walk of the folders had to stop (a loop, nesting beyond any phone's), or empty.
    const std::u16string& FolderFault() const { return folderFault_; }
    void NoteFolderFault(std::u16string text) { folderFault_ = std::move(text); }

private:
    std::unique_ptr<mapi::IMAPISession> session_;
    std::unique_ptr<mapi::IMsgStore> store_;
    std::array<std::unique_ptr<CSmsFolder>, kStandardFolderCount> standard_;
    bool open_ = false;
    std::u16string folderFault_;
};

// Case-insensitive comparison as the phone compares store names and folder keys.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace parvox
