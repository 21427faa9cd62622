/*
 * Wraps one folder of the phone's store: it lists subfolders, opens or creates one by name, hands
 * out messages and tells whether a delivery time is already present. The subfolder list, the
 * message list and the look-up table are each built on first use and then kept, without being
 * refreshed here. Listed children point back to their parent by raw pointer, and the path, depth
 * and loop checks climb that chain, so a parent must outlive them. Failures come back as null or
 * false; a damaged folder tree is also noted in the store.
 */
#include "mobile/store/sms_folder.h"

#include "mobile/store/sms_message.h"
#include "mobile/store/sms_store.h"
#include "platform/codepage.h"
#include "platform/trim.h"

namespace parvox {

using namespace mapi;

CSmsFolder::CSmsFolder(CSmsStore* store, std::unique_ptr<IMAPIFolder> folder, CSmsFolder* parent,
                       std::u16string name, mapi::EntryId entryId)
    : store_(store),
      folder_(std::move(folder)),
      parent_(parent),
      name_(std::move(name)),
      entryId_(std::move(entryId)) {}

CSmsFolder::~CSmsFolder() {
    duplicateTable_.reset();
    folder_.reset();
    messageList_.reset();
    subfolders_.reset();
}

const CSmsFolder::Subfolders* CSmsFolder::GetSubfolders() {
    if (subfolders_) return &*subfolders_;
    if (!folder_) return nullptr;
    // A damaged store can list a folder among its own descendants; walking it would never end.
    size_t depth = 1;
    // The folder itself counts as level 1, so a folder at level 1023 may still list children,
    // while one at level 1024 is refused even if it has none.
    for (const CSmsFolder* p = parent_; p; p = p->parent_) ++depth;
    if (depth >= kMaxFolderDepth) {
        store_->NoteWalkFault(u"The phone's folders are nested more than " +
                                Utf8ToWide(std::to_string(kMaxFolderDepth)) +
                                u" levels deep below '" + Root().name_ + u"'.");
        return nullptr;
    }
    std::unique_ptr<IMAPITable> table;
    if (folder_->GetHierarchyTable(0, table) != S_OK) return nullptr;
    if (table->SetColumns({PR_ENTRYID, PR_DISPLAY_NAME_W}, 0) != S_OK) return nullptr;
    Subfolders list;
    subfoldersCutShort_ = false;
    for (;;) {
        SRowSet rows;
        // A failed read ends the list there; the backup asks SubfoldersCutShort() so that it
        // never reports success for a listing that missed folders.
        if (table->QueryRows(1, 0, rows) < 0) {
            subfoldersCutShort_ = true;
            break;
        }
        if (rows.empty()) break;
        const SPropValue* entry = FindProp(rows[0], PR_ENTRYID);
        const SPropValue* name = FindProp(rows[0], PR_DISPLAY_NAME_W);
        mapi::EntryId id = entry ? entry->bin : mapi::EntryId{};
        // Returning here drops the local list, so nothing is kept and a later call walks the table
        // again. A row without an entry ID has nothing to compare and skips the check.
        if (!id.empty() && IsSelfOrAncestor(id)) {
            store_->NoteWalkFault(u"The phone's folders form a loop: '" + GetPath() +
                                    u"' holds one of its own parent folders.");
            return nullptr;
        }
        std::unique_ptr<IMAPIFolder> sub;
        // A subfolder that cannot be opened stays in the list without an interface, so its name is
        // still seen; its own listing then gives null.
        if (entry && store_->Store()->OpenEntry(id, 0, sub) != S_OK) sub.reset();
        list.push_back(std::make_unique<CSmsFolder>(store_, std::move(sub), this,
                                                    name ? name->lpszW : std::u16string(),
                                                    std::move(id)));
    }
    subfolders_ = std::move(list);
    return &*subfolders_;
}

bool CSmsFolder::IsSelfOrAncestor(const mapi::EntryId& id) const {
    for (const CSmsFolder* f = this; f; f = f->parent_)
        if (f->entryId_ == id) return true;
    return false;
}

const CSmsFolder& CSmsFolder::Root() const {
    const CSmsFolder* f = this;
    while (f->parent_) f = f->parent_;
    return *f;
}

// OPEN_IF_EXISTS makes an existing folder a success, so asking for the same name again is
// harmless. The result gets no parent because the caller may destroy this object first, as
// CSmsStore::OpenPath does on its way down; its GetPath therefore gives only its own name.
std::unique_ptr<CSmsFolder> CSmsFolder::CreateSubfolder(std::u16string_view requested) {
    if (!folder_) return nullptr;
    std::u16string name = Trim(requested);
    if (name.empty()) name = u"NewFolder";
    std::unique_ptr<IMAPIFolder> created;
    if (folder_->CreateFolder(0, name, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, created) != S_OK ||
        !created)
        return nullptr;
    // The ID is optional: if it cannot be read, the folder is still returned, with an empty one.
    SPropValueArray values;
    mapi::EntryId id;
    if (created->GetProps({PR_ENTRYID}, MAPI_UNICODE, values) == S_OK && !values.empty() &&
        values[0].ulPropTag == PR_ENTRYID)
        id = values[0].bin;
    return std::make_unique<CSmsFolder>(store_, std::move(created), nullptr, std::move(name),
                                        std::move(id));
}

std::u16string CSmsFolder::GetPath() const {
    std::u16string path = name_;
    for (const CSmsFolder* p = parent_; p; p = p->parent_) path = p->name_ + u'\\' + path;
    return path;
}

bool CSmsFolder::HasMessageDeliveredAt(FileTime time) {
    if (time.IsZero()) return false;
    if (!duplicateTable_) {
        if (!folder_) return false;
        std::unique_ptr<IMAPITable> table;
        if (folder_->GetContentsTable(0, table) != S_OK) return false;
        if (table->SetColumns({PR_MESSAGE_DELIVERY_TIME}, 0) != S_OK) return false;
        // Kept only once its column is set, so a failed set-up is tried again on the next call. It
        // is separate from the message list's table because a look-up moves the table's cursor.
        duplicateTable_ = std::move(table);
    }
    // One look-up from the top of the table; the store answers it from its index, so the
    // check costs the same however full the folder is and holds nothing between records. A
    // failed look-up answers false, as a scan that could not read the table would.
    const SRestriction sameTime{RELOP_EQ, PR_MESSAGE_DELIVERY_TIME,
                                SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, time)};
    return duplicateTable_->FindRow(sameTime, BOOKMARK_BEGINNING, 0) == S_OK;
}

CSmsMessageList* CSmsFolder::GetMessageList() {
    if (messageList_) return messageList_.get();
    if (!folder_) return nullptr;
    std::unique_ptr<IMAPITable> table;
    if (folder_->GetContentsTable(0, table) != S_OK) return nullptr;
    // The columns must be kLoadTags in that order, since CSmsMessage checks a row against them by
    // position.
    if (table->SetColumns(CSmsMessage::kLoadTags, 0) != S_OK) return nullptr;
    messageList_ = std::make_unique<CSmsMessageList>(this, std::move(table));
    // Later callers get the same list at the position where the last one left it; Reset starts it
    // over.
    return messageList_.get();
}

std::unique_ptr<CSmsMessage> CSmsFolder::CreateMessage() {
    if (!folder_) return nullptr;
    std::unique_ptr<IMessage> message;
    if (folder_->CreateMessage(0, message) != S_OK || !message) return nullptr;
    return std::make_unique<CSmsMessage>(this, std::move(message));
}

}  // namespace parvox
