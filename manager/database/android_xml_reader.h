// Streaming reader of the Android SMS backup XML: a root element "smses" holding "sms" elements
// (and "mms" elements, which are counted and skipped). Expat parses; the file passes through
// CharRefRepair on its way, so the surrogate-pair references the apps write are accepted.
// Memory stays flat: one element's attributes at a time, and no element may run longer than
// kMaxXmlElementBytes. One reader is used by one thread.
#pragma once

#include "manager/database/android_sms.h"
#include "platform/file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvox {

// The longest stretch of the file between two element boundaries (one element's tag with its
// attributes, or the text between tags); a longer one fails the file.
inline constexpr uint64_t kMaxXmlElementBytes = 64ull << 20;

struct AndroidXmlCounts {
    uint64_t sms = 0;
    uint64_t mms = 0;
    uint64_t repairedReferences = 0;  // references that became U+FFFD
};

// Reads the whole file, handing each sms element to visit (which returns false to stop: the
// read then ends with no failure text of its own). Returns the failure's text, e.g.
// "line 12: not well-formed (invalid token)" or "line 1: the root element is 'html', not
// 'smses'", or nothing. File errors are thrown as FileException. progress(bytesRead, fileSize)
// is called after each chunk when not empty.
std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace parvox
