// The PC program's string table: the texts the code loads by string id (resource.h).
#pragma once

namespace parvox::res {

// The text of a string id, or nullptr for an id the table does not hold.
const char* LoadStringRes(int id);

}  // namespace parvox::res
