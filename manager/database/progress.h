// Progress of a long operation (import, export): called on the operation's own thread after each
// record with the records done and the total the operation expects (the file's or the table's
// count). An empty function reports nothing. A window may pump its events from it; it must not
// touch the connection the operation runs on.
#pragma once

#include <cstdint>
#include <functional>

namespace parvox {

using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

}  // namespace parvox
