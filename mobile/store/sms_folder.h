// One folder of the SMS store: its name and path, its subfolders, its message list and the
// duplicate check of the restore.
#pragma once

#include "mobile/mapi/mapi.h"
#include "platform/filetime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

class CSmsStore;
class CSmsMessageList;
class CSmsMessage;

// Deeper than any phone's folders: a restore's folder line (at most 1023 bytes) reaches about
// 510 levels.
inline constexpr size_t kMaxFolderDepth = 1024;

class CSmsFolder {
public:
    using Subfolders = std::vector<std::unique_ptr<CSmsFolder>>;

    // folder may be absent (a listed subfolder that could not be opened).
    CSmsFolder(CSmsStore* store, std::unique_ptr<mapi::IMAPIFolder> folder, CSmsFolder* parent,
               std::u16string name, mapi::EntryId entryId);
    ~CSmsFolder();
    CSmsFolder(const CSmsFolder&) = delete;
    CSmsFolder& operator=(const CSmsFolder&) = delete;

    // Built on first request and kept; none when the hierarchy cannot be read, or when it is
    // damaged (a subfolder that is this folder or one of its parents, or nesting beyond
    // kMaxFolderDepth), which the store then records as its WalkFault. A table read that
    // fails part way ends the list early.
    const Subfolders* GetSubfolders();
    // Whether the kept subfolder list ended early on a failed table read.
    bool SubfoldersCutShort() const { return subfoldersCutShort_; }
    // Opens or creates the subfolder of that (trimmed) name; "NewFolder" for an empty name.
    std::unique_ptr<CSmsFolder> CreateSubfolder(std::u16string_view name);
    // The key and the subfolder names from the top down, joined by backslashes.
    std::u16string GetPath() const;
    // Whether the folder holds a message with that delivery time; zero never matches.
    bool HasMessageDeliveredAt(FileTime time);

    // Built on first request and kept; none when the contents table cannot be had.
    CSmsMessageList* GetMessageList();
    // A new message in this folder, owned by the caller; none when the store refuses.
    std::unique_ptr<CSmsMessage> CreateMessage();

    const std::u16string& Name() const { return name_; }
    const mapi::EntryId& EntryId() const { return entryId_; }
    CSmsFolder* Parent() const { return parent_; }
    CSmsStore* Store() const { return store_; }
    mapi::IMAPIFolder* Interface() const { return folder_.get(); }

private:
    bool IsSelfOrAncestor(const mapi::EntryId& id) const;
    const CSmsFolder& Root() const;

    CSmsStore* store_;
    std::unique_ptr<mapi::IMAPIFolder> folder_;
    std::unique_ptr<CSmsMessageList> messageList_;
    CSmsFolder* parent_;
    std::optional<Subfolders> subfolders_;
    bool subfoldersCutShort_ = false;
    std::u16string name_;
    mapi::EntryId entryId_;
    std::unique_ptr<mapi::IMAPITable> duplicateTable_;
};

}  // namespace parvox
