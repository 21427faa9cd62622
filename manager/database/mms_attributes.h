// An XML element's attributes as the MMS tables keep them (the Attributes columns), so that the
// export writes back every attribute the file had, in its order, including those this program
// does not read. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvox {

// Name and value pairs in file order, UTF-8.
using MmsAttributes = std::vector<std::pair<std::string, std::string>>;

// One text: each name, U+001F, its value, U+001E. Neither separator can occur in an XML 1.0
// name or value, so every list comes back as it went in.
std::string PackMmsAttributes(const MmsAttributes& attributes);
MmsAttributes UnpackMmsAttributes(std::string_view packed);

// The value of the first attribute of that name, or nullptr.
const std::string* FindMmsAttribute(const MmsAttributes& attributes, std::string_view name);

// The value, with "null" (what the apps write for no value) and an absent attribute both empty.
std::string MmsValue(const MmsAttributes& attributes, std::string_view name);

// Sets the first attribute of that name, or appends it.
void SetMmsAttribute(MmsAttributes& attributes, std::string_view name, std::string value);

}  // namespace parvox
