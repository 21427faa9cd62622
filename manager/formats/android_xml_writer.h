// Writing the Android SMS backup XML as the apps write it: the declaration, a root "smses"
// whose count attribute is filled in at the end, and one self-closed "sms" element per line.
// Streams: nothing but the current element is held. One writer per file and thread.
#pragma once

#include "manager/formats/android_sms.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>

namespace parvox {

class AndroidXmlWriter {
public:
    // Writes the declaration and the root's start tag; the file must be seekable.
    explicit AndroidXmlWriter(File& file);

    // One sms element (address, date, type, body, read, contact_name, readable_date in local
    // time; the other attributes as the apps write them for a plain text message). Returns the
    // characters XML cannot carry that were left out.
    size_t Write(const AndroidSms& sms);

    // Closes the root and writes the number of sms elements into its count attribute.
    void Finish();

    uint64_t Count() const { return count_; }

private:
    File& file_;
    uint64_t countAt_ = 0;  // where the count's digits go
    uint64_t count_ = 0;
    std::string element_;
};

}  // namespace parvox
