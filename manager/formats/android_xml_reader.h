// Streaming reader of the Android SMS backup XML: a root element "smses" holding "sms" elements
// (and "mms" elements, which are counted and skipped). Expat parses; the file passes through
// CharRefRepair on its way, so the surrogate-pair references the apps write are accepted, and a
// UTF-16 file is read as UTF-8 first so that the same repair applies to it. Memory stays flat:
// one element's attributes at a time, no element may run longer than kMaxXmlElementBytes nor
// nest deeper than kMaxXmlDepth, and a document type declaration (the only way to define
// entities that expand beyond what the file holds) fails the file. Time is linear in the
// file's size, however long one element is. One reader is used by one thread.
#pragma once

#include "manager/formats/android_sms.h"
#include "platform/file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvox {

// The longest stretch of the file between two element boundaries (one element's tag with its
// attributes, or the text between tags); a longer one fails the file.
inline constexpr uint64_t kMaxXmlElementBytes = 64ull << 20;

// The deepest nesting a file may have: the format needs two levels (smses, sms), an mms element
// four (mms, parts, part); the rest is margin for what other apps add.
inline constexpr int kMaxXmlDepth = 8;

struct AndroidXmlCounts {
    uint64_t sms = 0;
    uint64_t mms = 0;
    uint64_t misplacedSms = 0;        // sms elements not directly under the root: skipped
    uint64_t repairedReferences = 0;  // references that became U+FFFD
};

// Reads the whole file, handing each sms element to visit (which returns false to stop: the
// read then ends with no failure text of its own). Returns the failure's text, e.g.
// "line 12: not well-formed (invalid token)", "line 1: the root element is 'html', not
// 'smses'" or "line 2: a document type declaration, which SMS backups never have", or
// nothing. File errors are thrown as FileException. progress(bytesRead, fileSize) is called
// after each chunk read when not empty.
std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace parvox
