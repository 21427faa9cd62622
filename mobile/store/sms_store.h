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
    // Why logon failed, as the messaging system tells it (UTF-8), or empty.
    const std::string& LogonFailure() const { return logonFailure_; }

    // The standard folder of a key (exact key) or of an index in key order; none when its
    // entry id or folder cannot be had (the next request tries again).
    CSmsFolder* GetStandardFolder(std::u16string_view key);
    CSmsFolder* GetStandardFolder(size_t index);

    // Resolves a transfer-file folder path; subfolders are created when missing.
    bool OpenPath(std::u16string_view path, FolderHandle& out);

    mapi::IMsgStore* Store() { return store_.get(); }

    // Whether the store says nothing in it can be changed (a store file opened for reading).
    bool IsReadOnly();

    // The messages the store holds, as it counts them itself: those in its folders, whether
    // or not a standard folder leads to them, and those whose folder is gone (which belong to
    // no folder of any store). False when the store cannot tell.
    bool CountStoredMessages(uint32_t& inFolders, uint32_t& unfiled);

    // Why a walk of the store had to stop (folders in a loop or nested beyond any phone's,
    // messages it could not reach or read whole), or empty.
    const std::u16string& WalkFault() const { return walkFault_; }
    void NoteWalkFault(std::u16string text) { walkFault_ = std::move(text); }

private:
    std::unique_ptr<mapi::IMAPISession> session_;
    std::unique_ptr<mapi::IMsgStore> store_;
    std::array<std::unique_ptr<CSmsFolder>, kStandardFolderCount> standard_;
    bool open_ = false;
    std::string logonFailure_;
    std::u16string walkFault_;
};

// Case-insensitive comparison as the phone compares store names and folder keys.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace parvox
