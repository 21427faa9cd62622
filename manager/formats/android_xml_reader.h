// Streaming reader of the Android SMS backup XML: a root element "smses" holding "sms" and "mms"
// elements. Expat parses; the file passes through CharRefRepair on its way, so the
// surrogate-pair references the apps write are accepted, and a UTF-16 file is read as UTF-8
// first so that the same repair applies to it. An MMS part's base64 data never reaches the
// parser: PartDataDiverter decodes it on the way into a sink. Memory stays flat: one element's
// attributes at a time, no element may run longer than kMaxXmlElementBytes (a part's data
// aside) nor nest deeper than kMaxXmlDepth, and a document type declaration (the only way to
// define entities that expand beyond what the file holds) fails the file. Time is linear in the
// file's size, however long one element is. One reader is used by one thread.
#pragma once

#include "manager/formats/android_mms.h"
#include "manager/formats/android_sms.h"
#include "manager/formats/part_data_diverter.h"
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

// The most bytes one MMS part may decode to: far above any picture, voice note or video a phone
// sends (a 100 MB video is real), below what a program that shows or saves it can still handle
// in one piece. A larger part fails the file.
inline constexpr uint64_t kMaxMmsPartBytes = 1ull << 30;

// What the reader hands over. Each handler returns false to stop the read (which then ends with
// no failure text of its own).
struct AndroidXmlHandlers {
    std::function<bool(const AndroidSms&)> sms;
    // An mms element directly under the root: its start, each part and addr element inside it
    // (at any depth), its end. Without mmsStart mms elements are only counted, and their parts'
    // data reach the parser like any attribute.
    std::function<bool(const AndroidMmsElement&)> mmsStart;
    std::function<bool(const AndroidMmsPart&)> mmsPart;
    std::function<bool(const AndroidMmsAddr&)> mmsAddr;
    std::function<bool()> mmsEnd;
    // Where the parts' data go, decoded (needed with mmsStart).
    PartDataSink* partData = nullptr;
    uint64_t maxPartBytes = kMaxMmsPartBytes;
};

// Reads the whole file, handing each element over. Returns the failure's text, e.g.
// "line 12: not well-formed (invalid token)", "line 1: the root element is 'html', not
// 'smses'", "line 2: a document type declaration, which SMS backups never have" or "line 9:
// an attachment larger than 1024 MiB", or nothing. File errors are thrown as FileException,
// and so is whatever a handler throws. progress(bytesRead, fileSize) is called after each
// chunk read when not empty.
std::optional<std::string> ReadAndroidXml(
    File& file, const AndroidXmlHandlers& handlers, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress = {});

// The same for sms elements alone (mms elements counted).
std::optional<std::string> ReadAndroidXml(
    File& file, const std::function<bool(const AndroidSms&)>& visit, AndroidXmlCounts& counts,
    const std::function<void(uint64_t, uint64_t)>& progress = {});

}  // namespace parvox
