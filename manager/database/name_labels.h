// How a person reads in the tree and the message pane: a contact's label, a message's sender and
// its recipients. A name that is the address itself says nothing the address does not (phones
// store an unknown number as its own name), so it is left out wherever an address and its names
// are shown together. Pure functions over bytes of the code page; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// Whether a name is the address itself, byte for byte.
bool NameIsAddress(std::string_view name, std::string_view address);

// A contact in the tree: the address alone when no name is left once those that are the
// address are left out; otherwise address(name,name,...), the names in the order given,
// joined by "," (an empty name adds nothing between its commas, so an address known only
// without a name reads "address()").
std::string ContactLabel(std::string_view address, const std::vector<std::string>& names);

// A message's sender, followed by one space: empty without an address; the address alone when
// the name is the address; otherwise name<address>.
std::string SenderLabel(std::string_view name, std::string_view address);

// One recipient: the address alone when the name is the address; otherwise "name"<address>.
std::string RecipientLabel(std::string_view name, std::string_view address);

}  // namespace parvox
