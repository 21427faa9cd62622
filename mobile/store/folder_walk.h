// The folders of the SMS store in the order backup visits them: the standard folders in key
// order, each followed by its subfolders depth first.
#pragma once

#include <cstdint>
#include <functional>

namespace parvox {

class CSmsStore;
class CSmsFolder;

// Calls visit for every folder (absent standard folders are skipped); stops when visit returns
// false. False when a standard folder or a folder's subfolders could not be had, or visit
// stopped the walk.
bool ForEachFolder(CSmsStore& store, const std::function<bool(CSmsFolder&)>& visit);

// After a whole walk of every standard folder that met `reached` messages: whether that is
// every message the store counts. When it is not, notes as the store's WalkFault how many
// were left out and why (folders cut off from the standard folders: one that is its own
// parent, a loop, a parent that is gone; messages whose folder is gone) and returns false. A
// store that cannot count its messages passes. Ask it inside the walk's batch of the store,
// so that both see the same messages.
bool ReachedEveryMessage(CSmsStore& store, uint64_t reached);

// Notes as the store's WalkFault that a message of `folder` has recipients that cannot be
// read: a copy of it would lose them.
void NoteUnreadableRecipients(CSmsFolder& folder);

}  // namespace parvox
