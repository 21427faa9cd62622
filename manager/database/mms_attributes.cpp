/*
 * Flattens an attribute list into one text for a database column, splits such a text back into
 * pairs, and reads or changes a single attribute by name. Packing and unpacking mirror each other
 * through the two separators below. The lookups scan from the front, so a name that occurs twice
 * answers with its first pair.
 */
#include "manager/database/mms_attributes.h"

namespace parvox {
namespace {
constexpr char kNameEnd = '\x1F';
constexpr char kPairEnd = '\x1E';
}  // namespace

std::string PackMmsAttributes(const MmsAttributes& attributes) {
    std::string out;
    for (const auto& [name, value] : attributes) {
        out += name;
        out += kNameEnd;
        out += value;
        out += kPairEnd;
    }
    return out;
}

MmsAttributes UnpackMmsAttributes(std::string_view packed) {
    MmsAttributes out;
    while (!packed.empty()) {
        const size_t end = packed.find(kPairEnd);
        const std::string_view pair = packed.substr(0, end);
        const size_t split = pair.find(kNameEnd);
        if (split == std::string_view::npos)
            out.emplace_back(std::string(pair), std::string());
        else
            out.emplace_back(std::string(pair.substr(0, split)), std::string(pair.substr(split + 1)));
        // Without a closing separator the rest was the last pair. Going on would wrap npos + 1 to
        // 0, remove nothing and loop forever.
        if (end == std::string_view::npos) break;
        packed.remove_prefix(end + 1);
    }
    return out;
}

const std::string* FindMmsAttribute(const MmsAttributes& attributes, std::string_view name) {
    // The pointer returned leads into the list itself, so appending to the list can invalidate it.
    for (const auto& [n, v] : attributes)
        if (n == name) return &v;
    return nullptr;
}

std::string MmsValue(const MmsAttributes& attributes, std::string_view name) {
    const std::string* v = FindMmsAttribute(attributes, name);
    return v && *v != "null" ? *v : std::string();
}

void SetMmsAttribute(MmsAttributes& attributes, std::string_view name, std::string value) {
    for (auto& [n, v] : attributes) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    attributes.emplace_back(std::string(name), std::move(value));
}

}  // namespace parvox
