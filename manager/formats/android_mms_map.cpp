/*
 * Translates values of an MMS in the Android backup XML into the forms the database holds, and
 * takes members out of an mms element's address list. NamesByAddress and DropMmsThreadMembers both
 * cut their lists with Split and pair address and name by position, so list lengths must agree
 * before a group's names are used. Nothing is kept between calls; counts go to references the
 * caller passes in.
 */
#include "manager/formats/android_mms_map.h"

#include "manager/formats/android_sms_map.h"
#include "platform/codepage.h"

#include <algorithm>

namespace parvox {
namespace {

std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// Yields at least one entry: empty input gives one empty string, and "a~~b" gives "a", "" and "b".
// Empty entries stay because callers compare counts and match by index.
std::vector<std::string> Split(std::string_view s, char by) {
    std::vector<std::string> out;
    for (;;) {
        const size_t at = s.find(by);
        out.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos) break;
        s.remove_prefix(at + 1);
    }
    return out;
}

}  // namespace

const char* FolderKeyForMmsBox(int64_t box) {
    switch (box) {
        case 1: return "Inbox";
        case 2: return "Sentedbox";
        case 3: return "Draft";
        case 4: return "Outbox";
        default: return nullptr;
    }
}

int64_t MmsDateToUnixMs(int64_t date) {
    // Both bounds are exclusive: 1241166600 becomes 1241166600000, while 100000000000 stays as it
    // is. The range also keeps the product from overflowing.
    if (date > -kMmsSecondsBelow && date < kMmsSecondsBelow) return date * 1000;
    return date;
}

int RecipientTypeForAddr(int64_t addrType) {
    switch (addrType) {
        case 151: return 1;
        case 130: return 2;
        case 129: return 3;
        default: return 0;
    }
}

std::map<std::string, std::string> NamesByAddress(std::string_view address,
                                                  std::string_view contactName) {
    std::map<std::string, std::string> out;
    const std::vector<std::string> addresses = Split(address, '~');
    const std::string whole = ContactNameFromXml(Trim(contactName));
    if (whole.empty()) return out;
    if (addresses.size() == 1) {
        if (!addresses[0].empty()) out[addresses[0]] = whole;
        return out;
    }
    const std::vector<std::string> names = Split(contactName, ',');
    if (names.size() != addresses.size()) return out;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = ContactNameFromXml(names[i]);
        // When an address occurs twice, emplace keeps its first name.
        if (!addresses[i].empty() && !name.empty()) out.emplace(addresses[i], std::move(name));
    }
    return out;
}

std::string StoredMmsText(std::string_view utf8, uint64_t& lineBreaks, size_t& substituted) {
    std::string text(utf8);
    // Replacing bytes before the conversion is sound because CR and LF never occur inside a
    // multi-byte UTF-8 character. A CR LF pair becomes two spaces and counts as two.
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
            ++lineBreaks;
        }
    }
    return Utf8ToAnsi(text, substituted);
}

std::string StoredMmsText(std::string_view utf8) {
    uint64_t lineBreaks = 0;
    size_t substituted = 0;
    return StoredMmsText(utf8, lineBreaks, substituted);
}

void DropMmsThreadMembers(MmsAttributes& attributes, const std::set<std::string>& addresses) {
    if (addresses.empty()) return;
    const std::string address = MmsValue(attributes, "address");
    if (address.empty()) return;
    const std::vector<std::string> members = Split(address, '~');
    const std::string contactName = MmsValue(attributes, "contact_name");
    std::vector<std::string> names = Split(contactName, ',');
    // Dropping "+2" from "+1~+2~+3" with names "Ann, Bo, Cy" leaves "+1~+3" and "Ann, Cy". With
    // only two names the pairing is unknown, so contact_name stays unchanged.
    const bool matched = members.size() > 1 && names.size() == members.size();
    std::string keptMembers, keptNames;
    size_t kept = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        if (addresses.count(members[i])) continue;
        keptMembers += (kept ? "~" : "") + members[i];
        if (matched) keptNames += (kept ? ", " : "") + names[i];
        ++kept;
    }
    // Returning here keeps the original spacing, which Split has trimmed from the copies.
    if (kept == members.size()) return;
    SetMmsAttribute(attributes, "address", keptMembers);
    if (matched) SetMmsAttribute(attributes, "contact_name", keptNames);
}

std::string ComposeMmsText(std::string_view subject, std::vector<MmsTextPiece> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const MmsTextPiece& a, const MmsTextPiece& b) { return a.seq < b.seq; });
    std::string text;
    if (!subject.empty() && subject != "null") text = subject;
    for (const MmsTextPiece& p : pieces) {
        // An empty part adds no line feed, so subject "Hi" with parts "" and "a" gives two lines,
        // not three.
        if (p.text.empty()) continue;
        if (!text.empty()) text += '\n';
        text += p.text;
    }
    return text;
}

}  // namespace parvox
