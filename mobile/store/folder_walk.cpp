/*
 * Walks the folder trees under the standard folders by recursion, and checks a finished walk
 * against the store's own message counts. A false from the callback travels up through the
 * recursion and ends the walk. What was missed is left as text in the store's walk fault, which
 * the backup adds to its failure message.
 */
#include "mobile/store/folder_walk.h"

#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_store.h"
#include "platform/codepage.h"

#include <string>

namespace parvox {
namespace {

bool Visit(CSmsFolder& folder, const std::function<bool(CSmsFolder&)>& visit) {
    if (!visit(folder)) return false;
    const CSmsFolder::Subfolders* subfolders = folder.GetSubfolders();
    // A list that was cut short fails before the loop, so not even the subfolders that were read
    // are visited.
    if (!subfolders || folder.SubfoldersCutShort()) return false;
    for (const auto& sub : *subfolders)
        if (!Visit(*sub, visit)) return false;
    return true;
}

// "1 message of the phone store lies", "2 messages of the phone store lie".
std::u16string Messages(uint64_t n, std::u16string_view one, std::u16string_view many) {
    return Utf8ToWide(std::to_string(n)) +
           (n == 1 ? u" message of the phone store " : u" messages of the phone store ") +
           std::u16string(n == 1 ? one : many);
}

}  // namespace

bool ForEachFolder(CSmsStore& store, const std::function<bool(CSmsFolder&)>& visit) {
    // A missing standard folder only turns the result false and the others are still walked; a
    // failure inside a tree returns at once.
    bool complete = true;
    for (size_t i = 0; i < kStandardFolderCount; ++i) {
        CSmsFolder* folder = store.GetStandardFolder(i);
        if (!folder) {
            complete = false;
            continue;
        }
        if (!Visit(*folder, visit)) return false;
    }
    return complete;
}

bool ReachedEveryMessage(CSmsStore& store, uint64_t reached) {
    uint32_t inFolders = 0, unfiled = 0;
    if (!store.CountStoredMessages(inFolders, unfiled)) return true;
    std::u16string fault;
    // The comparison also keeps the unsigned subtraction from wrapping when more was reached than
    // counted. With 10 in folders and 8 reached, the text starts "2 messages of the phone store
    // lie".
    if (reached < inFolders)
        fault = Messages(inFolders - reached, u"lies", u"lie") +
                u" in folders that none of the standard folders leads to (a folder that is its "
                u"own parent, folders in a loop, or a folder whose parent is gone).";
    if (unfiled > 0) {
        if (!fault.empty()) fault += u'\n';
        fault += Messages(unfiled, u"belongs", u"belong") + u" to a folder that is gone.";
    }
    if (fault.empty()) return true;
    store.NoteWalkFault(std::move(fault));
    return false;
}

void NoteUnreadableRecipients(CSmsFolder& folder) {
    folder.Store()->NoteWalkFault(u"The recipients of a message in '" + folder.GetPath() +
                                  u"' cannot be read from the phone store.");
}

}  // namespace parvox
